// The correction letter: the look-up of the note, the sender's statuses,
// the event row, the files and the printed letter's bar code.

#include "fiscal/CartaCorrecao.h"
#include "fiscal/CartaArquivada.h"
#include "core/TeclaEnter.h"
#include "fiscal/ContingenciaNFCe.h"
#include "fiscal/EnvioCCe.h"
#include "fiscal/RelCCe.h"
#include "platform/db/Query.h"
#include "platform/report/Saida.h"
#include "platform/ui/Mensagem.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/FerramentasPdf.h"
#include "tests/fixtures/FusoDoComputador.h"
#include "tests/fixtures/SessoesEmBloqueio.h"
#include "tests/sale/CenarioGravacao.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <thread>

#include <gtest/gtest.h>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_CartaCorrecaoTest {

using cenario_gravacao::linhas;

namespace {

const QString CHAVE = QStringLiteral("35261212345678000195550010000003211000003210");

class EnvioCCeFalso : public IEnvioCCe {
public:
    explicit EnvioCCeFalso(int status) : status_(status) {}
    QList<TEventoCCe> eventos;
    QString xml = QStringLiteral("<procEventoNFe><evento/></procEventoNFe>");   // the event XML answered
    QString protocolo = QStringLiteral("135260000012345");
    TRespostaCCe enviar(const TEventoCCe& e) override {
        eventos << e;
        TRespostaCCe r;
        r.status = status_;
        r.mensagem = QStringLiteral("Evento registrado e vinculado a NF-e");
        r.protocolo = protocolo;
        r.dataHoraRegistro = QStringLiteral("14/12/2026 10:00:00");
        r.xml = xml;
        return r;
    }

private:
    int status_;
};

class CartaCorrecao : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped()) return;
        conexao().executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa) values (10, 'MARIA DA SILVA')"));
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into xml_emitidos (dsLancamento, cdPessoa, dsStatus, dsModelo, chaveacesso, "
                                "nrProtocolo) values ('000321', 10, 'E', '55', :C, '1352600001'), "
                                "('000322', 10, 'E', '55', 'X', null)"));
        q.param(QStringLiteral("C"), CHAVE);
        q.execSQL();
        conexao().executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dsModelo, "
                                          "nrChvAcesso, nrProtocolo) values ('000322', 10, 'E', '55', "
                                          "'35261212345678000195550010000003221000003220', '1352600002')"));
        saida_ = std::make_unique<rel::SaidaEmPdf>(pasta_.filePath(QStringLiteral("saida")));
        anterior_ = rel::definirSaida(saida_.get());
    }
    void TearDown() override {
        rel::definirSaida(anterior_);
        TesteEmBanco::TearDown();
    }
    std::unique_ptr<TFrmCartaCorrecao> form(int status, EnvioCCeFalso** envio = nullptr,
                                            const std::function<void(TContextoCCe&)>& ajustar = {}) {
        TContextoCCe c;
        c.conexao = &conexao();
        c.pastaBase = pasta_.path();
        c.dataServidor = QDate(2023, 3, 15);
        c.ambienteNFe = 1;
        c.autorizadorNFCe = &autorizador_;
        c.razaoSocial = QStringLiteral("LOJA ÁGIL LTDA");
        c.endereco = QStringLiteral("RUA DAS FLORES");
        c.numero = QStringLiteral("10");
        c.cep = QStringLiteral("01000000");
        c.bairro = QStringLiteral("CENTRO");
        c.cidade = QStringLiteral("SAO PAULO");
        c.uf = QStringLiteral("SP");
        c.fone = QStringLiteral("(11) 3333-4444");
        if (ajustar) ajustar(c);
        std::unique_ptr<IEnvioCCe> e;
        if (status < 0) {
            e = std::make_unique<TEnvioCCeAusente>();
        } else {
            auto f = std::make_unique<EnvioCCeFalso>(status);
            if (envio) *envio = f.get();
            e = std::move(f);
        }
        auto f = std::make_unique<TFrmCartaCorrecao>(c, std::move(e));
        f->show();
        return f;
    }
    void preencher(TFrmCartaCorrecao& f, const QString& nota, const QString& texto) {
        f.EdtLancto->setText(nota);
        f.btnLocalizarLancto->click();
        f.edTextoCorrecao->setFocus();
        f.edTextoCorrecao->clear();
        QTest::keyClicks(f.edTextoCorrecao, texto);
    }
    QTemporaryDir pasta_;
    QString autorizador_;
    std::unique_ptr<rel::SaidaEmPdf> saida_;
    rel::Saida* anterior_ = nullptr;
};

TEST_P(CartaCorrecao, Procura) {
    ui::RoteiroAtivo roteiro;
    auto f = form(-1);
    f->EdtLancto->setText(QStringLiteral("000321"));
    f->btnLocalizarLancto->click();
    EXPECT_EQ(f->edChaveNFe->text(), CHAVE);
    EXPECT_EQ(f->edtDestinatario->text(), QStringLiteral("10 | MARIA DA SILVA"));
    // Without a protocol in xml_emitidos: the launch's.
    f->EdtLancto->setText(QStringLiteral("000322"));
    f->btnLocalizarLancto->click();
    EXPECT_EQ(f->edChaveNFe->text(), QStringLiteral("35261212345678000195550010000003221000003220"));
    f->EdtLancto->setText(QStringLiteral("000999"));
    f->btnLocalizarLancto->click();
    EXPECT_TRUE(f->edChaveNFe->text().isEmpty());
    EXPECT_EQ(roteiro.mostradas().back().texto, QStringLiteral("NF-e não encontrada."));
    // Without a key the letter is not sent.
    f->edTextoCorrecao->setPlainText(QStringLiteral("ENDERECO DO DESTINATARIO CORRIGIDO"));
    f->btEnviaCCe->click();
    EXPECT_EQ(roteiro.mostradas().back().texto, QStringLiteral("Localize a nota fiscal antes de enviar a carta de correção."));
    EXPECT_TRUE(f->btEnviaCCe->isEnabled());
}

// The tables have no foreign keys: another program may delete the person of
// an authorised note. The note is still the shop's (its key, its number): it
// is found by its number, from xml_emitidos or from the launch, with the
// person's code and no name, and its letter goes out and is stored under
// that code.
TEST_P(CartaCorrecao, NotaDePessoaRemovidaAchadaECorrigida) {
    conexao().executar(QStringLiteral("delete from Pessoa where cdPessoa = 10"));
    const struct {
        const char* nota;
        QString chave;
    } casos[] = {
        {"000321", CHAVE},                                                      // from xml_emitidos
        {"000322", QStringLiteral("35261212345678000195550010000003221000003220")},  // from the launch
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nota);
        ui::RoteiroAtivo roteiro;
        EnvioCCeFalso* envio = nullptr;
        auto f = form(135, &envio);
        preencher(*f, QString::fromLatin1(c.nota), QStringLiteral("corrigir o endereco"));
        EXPECT_EQ(f->edChaveNFe->text(), c.chave);
        EXPECT_EQ(f->edtDestinatario->text(), QStringLiteral("10 | "));
        f->btEnviaCCe->click();
        ASSERT_EQ(envio->eventos.size(), 1);
        EXPECT_EQ(envio->eventos[0].chave, c.chave);
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select dsLancamento, cdPessoa, chaveacesso from xml_emitidos "
                                                   "where dsCartaCorrecao = 'S'")),
                  QStringList{QString::fromLatin1(c.nota) + QStringLiteral("|10|") + c.chave});
        conexao().executar(QStringLiteral("delete from xml_emitidos where dsCartaCorrecao = 'S'"));
    }
}

// The authoriser takes a correction of at most 1000 characters, counted as
// sent (one line; under the indicator «N» the section sign written out):
// a longer one is told before sending, nothing sent or stored.
TEST_P(CartaCorrecao, TextoLongoDemaisDitoAntesDoEnvio) {
    const struct {
        const char* caso;
        QString texto;
        int indicador;
        int enviada;   // its length as sent; 0: refused
    } casos[] = {
        {"1000 caracteres", QString(1000, QLatin1Char('A')), 0, 1000},
        {"1001 caracteres", QString(1001, QLatin1Char('A')), 0, 0},
        {"1000 em duas linhas", QString(500, QLatin1Char('A')) + QLatin1Char('\n') + QString(499, QLatin1Char('B')), 0,
         1000},
        {"o parágrafo escrito por extenso", QString(999, QLatin1Char('A')) + QStringLiteral("§"), 0, 0},
        {"o parágrafo com acentuação", QString(999, QLatin1Char('A')) + QStringLiteral("§"), 1, 1000},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        conexao().executar(QStringLiteral("delete from xml_emitidos where dsCartaCorrecao = 'S'"));
        ui::RoteiroAtivo roteiro;
        EnvioCCeFalso* envio = nullptr;
        auto f = form(135, &envio);
        preencher(*f, QStringLiteral("000321"), QString());
        f->edTextoCorrecao->insertPlainText(c.texto);
        f->cbIndAcentuacao->setCurrentIndex(c.indicador);
        f->btEnviaCCe->click();
        if (c.enviada) {
            ASSERT_EQ(envio->eventos.size(), 1);
            EXPECT_EQ(correcaoDoEvento(envio->eventos[0].correcao, c.indicador).size(), c.enviada);
        } else {
            EXPECT_TRUE(envio->eventos.isEmpty());
            EXPECT_TRUE(roteiro.mostradas().back().texto.startsWith(
                QStringLiteral("A correção deve conter no máximo 1000 caracteres; como será enviada, tem 10")))
                << roteiro.mostradas().back().texto.toStdString();
            EXPECT_EQ(linhas(conexao(), QStringLiteral("select count(*) from xml_emitidos where dsCartaCorrecao = 'S'")),
                      QStringList{QStringLiteral("0")});
        }
    }
}

TEST_P(CartaCorrecao, TextoCurtoSemServicoEFalha) {
    ui::RoteiroAtivo roteiro;
    {
        auto f = form(-1);
        preencher(*f, QStringLiteral("000321"), QStringLiteral("1234567"));
        QTest::keyClick(f->edTextoCorrecao, Qt::Key_Return);
        QTest::keyClicks(f->edTextoCorrecao, QStringLiteral("123456"));
        f->btEnviaCCe->click();
        EXPECT_EQ(roteiro.mostradas().back().texto, QStringLiteral("A correção deve conter no mínimo 15 caracteres."));
        QTest::keyClicks(f->edTextoCorrecao, QStringLiteral("7"));   // two lines of seven: 15 joined
        EXPECT_EQ(TFrmCartaCorrecao::retornarStringMemo(f->edTextoCorrecao->toPlainText()).length(), 15);
        f->btEnviaCCe->click();
        EXPECT_EQ(roteiro.mostradas().back().texto, QStringLiteral("Carta de Correção eletrônica rejeitada pelo WS...\r\r"));
        EXPECT_TRUE(f->btEnviaCCe->isEnabled());
        EXPECT_TRUE(QDir(f->pastaEventos()).exists());
        EXPECT_EQ(autorizador_, QStringLiteral("SVRS"));
    }
    {
        auto f = form(1000);
        preencher(*f, QStringLiteral("000321"), QStringLiteral("corrigir o endereco"));
        f->btEnviaCCe->click();
        EXPECT_EQ(roteiro.mostradas().back().texto,
                  QStringLiteral("Falha na chamada do WS...\r\rEvento registrado e vinculado a NF-e"));
    }
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select count(*) from xml_emitidos where dsCartaCorrecao = 'S'")),
              QStringList{QStringLiteral("0")});
    EXPECT_TRUE(saida_->arquivos.isEmpty());
}

TEST_P(CartaCorrecao, RegistradaGravaImprimeESegueASequencia) {
    ui::RoteiroAtivo roteiro;
    EnvioCCeFalso* envio = nullptr;
    auto f = form(135, &envio);
    preencher(*f, QStringLiteral("000321"), QStringLiteral("corrigir o endereco"));
    EXPECT_EQ(f->edTextoCorrecao->toPlainText(), QStringLiteral("CORRIGIR O ENDERECO"));
    f->btEnviaCCe->click();
    ASSERT_EQ(envio->eventos.size(), 1);
    EXPECT_EQ(envio->eventos[0].chave, CHAVE);
    EXPECT_EQ(envio->eventos[0].sequencia, 1);
    EXPECT_EQ(roteiro.mostradas().back().texto,
              QStringLiteral("Evento registrado e vinculado a NF-e\r\rNúmero do Protocolo de registro da CC-e: "
                             "135260000012345\r\rData e Hora de registro da CCe: 14/12/2026 10:00:00"));
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select dsLancamento, cdPessoa, dsStatus, dsModelo, chaveacesso, "
                                               "nrProtocolo, nrCod_Sit, tpEmissao, arquivo from xml_emitidos "
                                               "where dsCartaCorrecao = 'S'")),
              QStringList{QStringLiteral("000321|10|E|55|") + CHAVE +
                          QStringLiteral("|135260000012345|0|1|<procEventoNFe><evento/></procEventoNFe>")});
    QFile evento(pasta_.filePath(QStringLiteral("Nota Fiscal Eletrônica/CC-e/03-2023/000321.xml")));
    ASSERT_TRUE(evento.open(QIODevice::ReadOnly));
    EXPECT_EQ(evento.readAll(), QByteArray("<procEventoNFe><evento/></procEventoNFe>"));
    const QString pdf = pasta_.filePath(QStringLiteral("Nota Fiscal Eletrônica/Reimpressão/10/CC - 000321.pdf"));
    ASSERT_TRUE(QFile::exists(pdf));
    QString erro;
    EXPECT_EQ(pdf::codigosDeBarras(pdf, 1, &erro), QStringList{CHAVE}) << erro.toStdString();
    EXPECT_EQ(pdf::info(pdf).paginas, 1);
    ASSERT_EQ(saida_->documentos.size(), 1);
    EXPECT_EQ(saida_->documentos[0].textos(QStringLiteral("QrlbEMpresa")), QStringList{QStringLiteral("LOJA AGIL LTDA")});
    EXPECT_EQ(saida_->documentos[0].textos(QStringLiteral("QrlbTelefone")), QStringList{QStringLiteral("Tel (11)3333-4444")});
    EXPECT_EQ(saida_->documentos[0].textos(QStringLiteral("rlSeq")), QStringList{QStringLiteral("1")});
    // Cleared, with the next sequence chosen.
    EXPECT_TRUE(f->EdtLancto->text().isEmpty());
    EXPECT_TRUE(f->edChaveNFe->text().isEmpty());
    EXPECT_EQ(f->cbNroCCe->currentText(), QStringLiteral("2"));

    preencher(*f, QStringLiteral("000321"), QStringLiteral("corrigir o bairro tambem"));
    f->btEnviaCCe->click();
    ASSERT_EQ(envio->eventos.size(), 2);
    EXPECT_EQ(envio->eventos[1].sequencia, 2);
    EXPECT_EQ(saida_->documentos.back().textos(QStringLiteral("rlSeq")), QStringList{QStringLiteral("2")});
    EXPECT_EQ(f->cbNroCCe->currentText(), QStringLiteral("3"));
}

// Driven by keys: a number typed after the look-up drops the note looked up
// (the letter is refused until a new look-up), and the letter sent is
// registered, filed and printed under the one note it went for.
TEST_P(CartaCorrecao, UmaNotaDoProcurarAoImprimir) {
    const QString chave322 = QStringLiteral("35261212345678000195550010000003221000003220");
    conexao().executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa) values (11, 'JOSE SOUZA')"));
    conexao().executar(QStringLiteral("update Lancto set cdPessoa = 11 where dsLancamento = '000322'"));
    struct Caso {
        const char* nome;
        const char* procurada;
        const char* redigitada;   // null: sent as looked up
        const char* enviada;
        QString chave;
        int pessoa;
        QString chaveDigitada = {};   // typed over the key found
    };
    const Caso casos[] = {
        {"procura e envia", "000321", nullptr, "000321", CHAVE, 10},
        {"procura, redigita e procura de novo", "000321", "000322", "000322", chave322, 11},
        // The key is the note's found: another one typed over it would send
        // another note's letter and store it under this note.
        {"procura e digita outra chave", "000321", nullptr, "000321", CHAVE, 10, chave322},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ui::RoteiroAtivo roteiro;
        EnvioCCeFalso* envio = nullptr;
        auto f = form(135, &envio);
        QApplication::setActiveWindow(f.get());
        auto procurar = [&](const char* nota) {
            f->EdtLancto->setFocus();
            QTest::keyClick(f->EdtLancto, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(f->EdtLancto, QString::fromLatin1(nota));
            QTest::keyClick(f->EdtLancto, Qt::Key_Tab);
            ASSERT_TRUE(f->btnLocalizarLancto->hasFocus());
            QTest::keyClick(f->btnLocalizarLancto, Qt::Key_Space);
        };
        auto escreverEEnviar = [&] {
            f->edTextoCorrecao->setFocus();
            f->edTextoCorrecao->clear();
            QTest::keyClicks(f->edTextoCorrecao, QStringLiteral("corrigir o endereco"));
            QTest::keyClick(f.get(), Qt::Key_F2);
        };
        procurar(c.procurada);
        EXPECT_FALSE(f->edChaveNFe->text().isEmpty());
        if (!c.chaveDigitada.isEmpty()) {
            QTest::mouseClick(f->edChaveNFe, Qt::LeftButton);
            QTest::keyClick(f->edChaveNFe, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(f->edChaveNFe, c.chaveDigitada);
            EXPECT_EQ(f->edChaveNFe->text(), c.chave);
        }
        if (c.redigitada) {
            // Another number typed: the note looked up is gone, the letter waits.
            f->EdtLancto->setFocus();
            QTest::keyClick(f->EdtLancto, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(f->EdtLancto, QString::fromLatin1(c.redigitada));
            EXPECT_TRUE(f->edChaveNFe->text().isEmpty());
            EXPECT_TRUE(f->edtDestinatario->text().isEmpty());
            escreverEEnviar();
            EXPECT_EQ(roteiro.mostradas().back().texto,
                      QStringLiteral("Localize a nota fiscal antes de enviar a carta de correção."));
            EXPECT_TRUE(envio->eventos.isEmpty());
            procurar(c.redigitada);
        }
        escreverEEnviar();
        ASSERT_EQ(envio->eventos.size(), 1);
        EXPECT_EQ(envio->eventos[0].chave, c.chave);
        const QString nota = QString::fromLatin1(c.enviada);
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select dsLancamento, cdPessoa, chaveacesso from xml_emitidos "
                                                   "where dsCartaCorrecao = 'S'")),
                  QStringList{nota + QStringLiteral("|%1|").arg(c.pessoa) + c.chave});
        const QString eventos = pasta_.filePath(QStringLiteral("Nota Fiscal Eletrônica/CC-e/03-2023"));
        EXPECT_EQ(QDir(eventos).entryList(QDir::Files), QStringList{nota + QStringLiteral(".xml")});
        EXPECT_TRUE(QFile::exists(pasta_.filePath(QStringLiteral("Nota Fiscal Eletrônica/Reimpressão/%1/CC - %2.pdf")
                                                      .arg(c.pessoa)
                                                      .arg(nota))));
        ASSERT_FALSE(saida_->documentos.isEmpty());
        EXPECT_EQ(saida_->documentos.back().textos(QStringLiteral("QRLNFE2")), QStringList{QStringLiteral("N° ") + nota});
        EXPECT_EQ(saida_->documentos.back().textos(QStringLiteral("QrlChave")), QStringList{c.chave});
        // For the next case.
        conexao().executar(QStringLiteral("delete from xml_emitidos where dsCartaCorrecao = 'S'"));
        QDir(eventos).removeRecursively();
    }
}

TEST_P(CartaCorrecao, InsercaoQueFalhaEReportada) {
    ui::RoteiroAtivo roteiro;
    auto f = form(135);
    preencher(*f, QStringLiteral("000321"), QStringLiteral("corrigir o endereco"));
    conexao().executar(QStringLiteral("ALTER TABLE xml_emitidos RENAME TO xml_emitidos_fora"));
    f->btEnviaCCe->click();
    EXPECT_TRUE(roteiro.mostradas().back().texto.startsWith(
        QStringLiteral("A carta de correção foi registrada (protocolo 135260000012345), mas não foi possível")));
    for (const auto& m : roteiro.mostradas()) EXPECT_FALSE(m.texto.contains(QStringLiteral("Número do Protocolo")));
    EXPECT_TRUE(saida_->arquivos.isEmpty());
    EXPECT_TRUE(f->btEnviaCCe->isEnabled());
}

// The authoriser registered the letter, and its row could not be stored:
// [F2] again stores that letter without sending it (the authoriser would
// refuse a second letter of the same number as a duplicate, and the
// registered one would be lost); another text or number is refused until
// it is stored.
TEST_P(CartaCorrecao, RegistradaENaoGravadaGravaDepoisSemReenviar) {
    ui::RoteiroAtivo roteiro;
    EnvioCCeFalso* envio = nullptr;
    auto f = form(135, &envio);
    preencher(*f, QStringLiteral("000321"), QStringLiteral("corrigir o endereco"));
    conexao().executar(QStringLiteral("ALTER TABLE xml_emitidos RENAME TO xml_emitidos_fora"));
    f->btEnviaCCe->click();
    ASSERT_EQ(envio->eventos.size(), 1);
    EXPECT_TRUE(roteiro.mostradas().back().texto.contains(QStringLiteral("[F2] tenta gravá-la de novo")));
    conexao().executar(QStringLiteral("ALTER TABLE xml_emitidos_fora RENAME TO xml_emitidos"));

    // Another text: refused, nothing sent or stored.
    f->edTextoCorrecao->setFocus();
    QTest::keyClicks(f->edTextoCorrecao, QStringLiteral(" e o bairro"));
    f->btEnviaCCe->click();
    EXPECT_EQ(envio->eventos.size(), 1);
    EXPECT_TRUE(roteiro.mostradas().back().texto.startsWith(
        QStringLiteral("A carta de correção nº 1 da nota 000321 foi registrada (protocolo 135260000012345), mas ainda "
                       "não foi gravada")))
        << roteiro.mostradas().back().texto.toStdString();
    EXPECT_TRUE(linhas(conexao(), QStringLiteral("select nrProtocolo from xml_emitidos where dsCartaCorrecao = 'S'"))
                    .isEmpty());

    // The same letter: stored and printed, sent once.
    f->edTextoCorrecao->clear();
    QTest::keyClicks(f->edTextoCorrecao, QStringLiteral("corrigir o endereco"));
    f->btEnviaCCe->click();
    EXPECT_EQ(envio->eventos.size(), 1);
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select dsLancamento, nrProtocolo from xml_emitidos "
                                               "where dsCartaCorrecao = 'S'")),
              QStringList{QStringLiteral("000321|135260000012345")});
    EXPECT_TRUE(roteiro.mostradas().back().texto.contains(QStringLiteral("135260000012345")));
    EXPECT_EQ(saida_->documentos.size(), 1);
    EXPECT_EQ(f->cbNroCCe->currentText(), QStringLiteral("2"));

    // The next letter is sent as usual.
    preencher(*f, QStringLiteral("000321"), QStringLiteral("corrigir o bairro tambem"));
    f->btEnviaCCe->click();
    ASSERT_EQ(envio->eventos.size(), 2);
    EXPECT_EQ(envio->eventos[1].sequencia, 2);
}

// The letter's row reached the database but the COMMIT's answer was lost:
// the form took it as not stored, and [F2] stores it again. The row is
// there once, and the operator hears it was stored.
TEST_P(CartaCorrecao, RespostaDoCommitPerdidaNaoGravaASegundaLinha) {
    ui::RoteiroAtivo roteiro;
    EnvioCCeFalso* envio = nullptr;
    auto f = form(135, &envio);
    preencher(*f, QStringLiteral("000321"), QStringLiteral("corrigir o endereco"));
    conexao().executar(QStringLiteral("ALTER TABLE xml_emitidos RENAME TO xml_emitidos_fora"));
    f->btEnviaCCe->click();
    ASSERT_TRUE(roteiro.mostradas().back().texto.contains(QStringLiteral("[F2] tenta gravá-la de novo")));
    conexao().executar(QStringLiteral("ALTER TABLE xml_emitidos_fora RENAME TO xml_emitidos"));
    // What the COMMIT whose answer was lost left stored.
    db::Query q(conexao());
    q.setSQL(QStringLiteral("insert into xml_emitidos (dsLancamento, cdPessoa, dsStatus, dsModelo, chaveacesso, "
                            "nrProtocolo, dsCartaCorrecao) values ('000321', 10, 'E', '55', :C, '135260000012345', 'S')"));
    q.param(QStringLiteral("C"), CHAVE);
    q.execSQL();

    f->btEnviaCCe->click();
    EXPECT_EQ(envio->eventos.size(), 1);
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select dsLancamento, nrProtocolo from xml_emitidos "
                                               "where dsCartaCorrecao = 'S'")),
              QStringList{QStringLiteral("000321|135260000012345")});
    EXPECT_TRUE(roteiro.mostradas().back().texto.contains(QStringLiteral("135260000012345")));
    EXPECT_EQ(f->cbNroCCe->currentText(), QStringLiteral("2"));
}

// Two recipients' notes with the same number (the issuing program and this
// one, or two series): the look-up never takes the first row without a
// word. It asks about each in turn; the one confirmed is the note, and with
// none confirmed no note is taken.
TEST_P(CartaCorrecao, MesmoNumeroDeDoisDestinatariosPerguntaQualNota) {
    const QString outraChave = QStringLiteral("35261212345678000195550020000003211000003219");
    conexao().executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa) values (11, 'JOSE PEREIRA')"));
    db::Query q(conexao());
    q.setSQL(QStringLiteral("insert into xml_emitidos (dsLancamento, cdPessoa, dsStatus, dsModelo, chaveacesso, "
                            "nrProtocolo) values ('000321', 11, 'E', '55', :C, '1352600009')"));
    q.param(QStringLiteral("C"), outraChave);
    q.execSQL();

    ui::RoteiroAtivo roteiro;
    QStringList perguntas;
    QList<ui::Resposta> respostas{ui::Resposta::Nao, ui::Resposta::Sim};
    roteiro.roteiro().responder = [&](const ui::Mensagem& m) {
        if (m.botoes != ui::Botoes::SimNao) return ui::Resposta::Ok;
        perguntas << m.texto;
        return respostas.isEmpty() ? ui::Resposta::Nao : respostas.takeFirst();
    };
    auto f = form(-1);
    f->EdtLancto->setText(QStringLiteral("000321"));
    f->btnLocalizarLancto->click();
    ASSERT_EQ(perguntas.size(), 2);
    EXPECT_TRUE(perguntas[0].contains(QStringLiteral("10 - MARIA DA SILVA"))) << perguntas[0].toStdString();
    EXPECT_TRUE(perguntas[1].contains(QStringLiteral("11 - JOSE PEREIRA"))) << perguntas[1].toStdString();
    EXPECT_EQ(f->edChaveNFe->text(), outraChave);
    EXPECT_EQ(f->edtDestinatario->text(), QStringLiteral("11 | JOSE PEREIRA"));

    // No to both: no note.
    perguntas.clear();
    respostas = {ui::Resposta::Nao, ui::Resposta::Nao};
    f->btnLocalizarLancto->click();
    EXPECT_EQ(perguntas.size(), 2);
    EXPECT_TRUE(f->edChaveNFe->text().isEmpty());
    EXPECT_EQ(roteiro.mostradas().back().texto, QStringLiteral("NF-e não encontrada."));
}

// The event's time is the time the letter is sent, not the time the form
// was opened (a form opened in the morning, a note issued at noon and
// corrected in the afternoon: an event older than the note is refused by
// the authoriser), for each letter sent from the same form; the printed
// letter's «DATA DO REGISTRO» is the authoriser's registration time, as its
// answer gave it (not the event's time).
TEST_P(CartaCorrecao, HoraDoEventoEADoEnvio) {
    ui::RoteiroAtivo roteiro;
    EnvioCCeFalso* envio = nullptr;
    auto f = form(135, &envio);
    for (int numero : {1, 2}) {
        SCOPED_TRACE(numero);
        preencher(*f, QStringLiteral("000321"), QStringLiteral("corrigir o endereco"));
        f->cbNroCCe->setCurrentIndex(numero - 1);
        // What the form showed since it opened, hours before.
        f->edDHCCe->setText(QStringLiteral("14/12/2026 08:00:00"));
        const QDateTime antes = QDateTime::currentDateTime().addMSecs(-1000);
        f->btEnviaCCe->click();
        ASSERT_EQ(envio->eventos.size(), numero);
        const QDateTime enviado = envio->eventos.back().dataHora;
        EXPECT_GE(enviado, antes);
        EXPECT_LE(enviado, QDateTime::currentDateTime());
        ASSERT_EQ(saida_->documentos.size(), numero);
        EXPECT_EQ(saida_->documentos.back().textos(QStringLiteral("rlData")),
                  QStringList{QStringLiteral("14/12/2026 10:00:00")});
    }
}

// The event's time is the server's, as the note's own times are: with the
// computer's clock ten minutes behind the server's (a note authorised at the
// server's 10:00, the computer at 09:50) the letter went dated before its
// note, and ten minutes ahead it went dated in the future; both refused by
// the authoriser. The offset is the computer's zone, as in the note's times.
// (On SQLite the server's clock is the computer's own: the case holds the
// same reading there.)
TEST_P(CartaCorrecao, HoraDoEventoEADoServidor) {
    FusoDoComputador fuso("KELV+3");
    for (const char* fusoDoServidor : {"-02:50", "-03:10"}) {
        SCOPED_TRACE(fusoDoServidor);
        if (conexao().motor() == db::Motor::PostgreSQL)
            conexao().executar(QStringLiteral("SET TIME ZONE INTERVAL '%1' HOUR TO MINUTE")
                                   .arg(QLatin1String(fusoDoServidor)));
        ui::RoteiroAtivo roteiro;
        EnvioCCeFalso* envio = nullptr;
        auto f = form(135, &envio);
        preencher(*f, QStringLiteral("000321"), QStringLiteral("corrigir o endereco"));
        f->btEnviaCCe->click();
        const QDate dia = db::lerDataDoServidor(conexao());
        const QTime hora = QTime::fromString(db::lerHoraDoServidor(conexao()), QStringLiteral("HH:mm:ss"));
        if (conexao().motor() == db::Motor::PostgreSQL) conexao().executar(QStringLiteral("RESET TIME ZONE"));
        ASSERT_TRUE(dia.isValid() && hora.isValid());
        ASSERT_EQ(envio->eventos.size(), 1);
        const QDateTime enviado = envio->eventos.back().dataHora;
        const QDateTime servidor(dia, hora);
        EXPECT_LE(std::abs(enviado.secsTo(servidor)), 60)
            << "enviado: " << enviado.toString(Qt::ISODate).toStdString()
            << ", no servidor: " << servidor.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(enviado.offsetFromUtc(), -3 * 3600);
    }
}

TEST_P(CartaCorrecao, HomologacaoNoCabecalho) {
    TDadosRelCCe d;
    d.homologacao = true;
    d.semCabecalhoEmitente = true;
    d.chave = CHAVE;
    const rel::Documento doc = montarRelCCe(d);
    EXPECT_EQ(doc.textos(QStringLiteral("QrlbEMpresa")),
              QStringList{QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL")});
    EXPECT_EQ(doc.textos(QStringLiteral("QrlbEndereco")), QStringList{QString()});
}

// The letter's page names the note's series as its key holds it, and the
// issuer's telephone as the DANFE prints it (by its count of digits).
TEST_P(CartaCorrecao, SerieDaChaveETelefoneDoEmitenteNaPagina) {
    struct Caso {
        const char* nome;
        QString chave;
        const char* fone;
        const char* serie;
        const char* telefone;
    };
    const std::vector<Caso> casos{
        {"série 1, fixo", CHAVE, "(82) 3333-1111", "Série: 1", "Tel (82)3333-1111"},
        {"série 2, celular", QStringLiteral("35261212345678000195550020000003211000003210"), "82988887777",
         "Série: 2", "Tel (82)98888-7777"},
        {"série 890, só o número", QStringLiteral("35261212345678000195558900000003211000003210"), "3333-1111",
         "Série: 890", "Tel 3333-1111"},
        {"sem chave, sem telefone", QString(), "", "Série:", ""},
        // A number the masks do not know is printed as the shop's register
        // keeps it (every receipt prints it so), never dropped.
        {"celular sem DDD", CHAVE, "98888-7777", "Série: 1", "Tel 98888-7777"},
        {"com o código do país", CHAVE, "+55 (82) 3333-1111", "Série: 1", "Tel (82)3333-1111"},
        {"celular com o código do país", CHAVE, "+55 82 98888-7777", "Série: 1", "Tel (82)98888-7777"},
        // Without the plus sign 55 may be the area code (55 is one in Rio
        // Grande do Sul): twelve digits are not guessed at.
        {"doze dígitos sem o sinal", CHAVE, "55 3333-1111 21", "Série: 1", "Tel 55 3333-1111 21"},
        {"com ramal", CHAVE, "(82) 3333-1111 r 21", "Série: 1", "Tel (82) 3333-1111 r 21"},
        {"só brancos", CHAVE, "   ", "Série: 1", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TDadosRelCCe d;
        d.chave = c.chave;
        d.numeroNota = QStringLiteral("000321");
        d.fone = QString::fromLatin1(c.fone);
        const rel::Documento doc = montarRelCCe(d);
        EXPECT_EQ(doc.textos(QStringLiteral("lblSerie")), QStringList{QString::fromUtf8(c.serie)});
        EXPECT_EQ(doc.textos(QStringLiteral("QrlbTelefone")), QStringList{QString::fromLatin1(c.telefone)});
    }
}

// The letter's row records normal emission (tpEmissao 1) whatever the
// environment setting, the document on screen and the NFC-e off-line switch.
TEST_P(CartaCorrecao, LinhaDaCartaLevaEmissaoNormal) {
    ui::RoteiroAtivo roteiro;
    const struct {
        int ambiente;
        bool nfc;
        bool offLine;
    } casos[] = {{1, true, true}, {2, false, true}, {3, false, false}, {4, true, false}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(QStringLiteral("ambiente %1 nfc %2 off-line %3")
                         .arg(caso.ambiente).arg(caso.nfc).arg(caso.offLine).toStdString());
        conexao().executar(QStringLiteral("delete from xml_emitidos where dsCartaCorrecao = 'S'"));
        nfceOffLine = caso.offLine;
        auto f = form(135, nullptr, [&caso](TContextoCCe& c) {
            c.ambienteNFe = caso.ambiente;
            c.notaNFC = caso.nfc;
        });
        preencher(*f, QStringLiteral("000321"), QStringLiteral("corrigir o endereco"));
        f->btEnviaCCe->click();
        nfceOffLine = false;
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select tpEmissao from xml_emitidos where dsCartaCorrecao = 'S'")),
                  QStringList{QStringLiteral("1")});
    }
}

// With the Enter-as-Tab hook on, Enter in the correction text starts a new
// line and the focus stays; leaving the text puts the hook back, closing
// the form too. A hook that was off stays off.
TEST_P(CartaCorrecao, TextoDeVariasLinhasComOEnterComoTab) {
    ui::RoteiroAtivo roteiro;
    for (const bool ligado : {true, false}) {
        SCOPED_TRACE(ligado ? "gancho ligado" : "gancho desligado");
        if (ligado) ProcessaMsg();
        else NaoProcessaMsg();
        EnvioCCeFalso* envio = nullptr;
        auto f = form(135, &envio);
        QApplication::setActiveWindow(f.get());
        f->EdtLancto->setFocus();
        QTest::keyClicks(f->EdtLancto, QStringLiteral("000321"));
        f->btnLocalizarLancto->click();
        f->edTextoCorrecao->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(f->edTextoCorrecao->hasFocus());
        EXPECT_FALSE(processaMsgAtivo());
        QTest::keyClicks(f->edTextoCorrecao, QStringLiteral("rua das flores"));
        QTest::keyClick(f->edTextoCorrecao, Qt::Key_Return);
        QApplication::processEvents();
        QTest::keyClicks(f->edTextoCorrecao, QStringLiteral("numero 10"));
        QTest::keyClick(f->edTextoCorrecao, Qt::Key_Enter);
        QApplication::processEvents();
        QTest::keyClicks(f->edTextoCorrecao, QStringLiteral("centro"));
        EXPECT_TRUE(f->edTextoCorrecao->hasFocus());
        EXPECT_EQ(f->edTextoCorrecao->toPlainText(), QStringLiteral("RUA DAS FLORES\nNUMERO 10\nCENTRO"));

        // Leaving the text gives the hook back: Enter on the number moves on.
        f->EdtLancto->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(processaMsgAtivo(), ligado);
        QTest::keyClick(f->EdtLancto, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(f->EdtLancto->hasFocus(), !ligado);

        // Sent with the lines joined by a blank; the box of the answer does
        // not count as leaving the text.
        f->edTextoCorrecao->setFocus();
        QApplication::processEvents();
        QTest::keyClick(f.get(), Qt::Key_F2);
        ASSERT_EQ(envio->eventos.size(), 1);
        EXPECT_EQ(envio->eventos[0].correcao, QStringLiteral("RUA DAS FLORES NUMERO 10 CENTRO"));
        f->edTextoCorrecao->setFocus();
        QApplication::processEvents();
        EXPECT_FALSE(processaMsgAtivo());
        QTest::keyClick(f.get(), Qt::Key_F4);
        EXPECT_FALSE(f->isVisible());
        EXPECT_EQ(processaMsgAtivo(), ligado);
    }
    NaoProcessaMsg();
}

// The printed letter says what was sent: the lines joined by a blank and,
// with the accent indicator «N», without accents, as the event the sender
// builds and the form's opening prints from the stored event. A letter
// registered and not stored is printed, when [F2] stores it, as it was
// sent, whatever the indicator on screen says by then.
TEST_P(CartaCorrecao, CartaImpressaDizOTextoEnviado) {
    struct Caso {
        int indicador;
        bool gravadaDepois;
        QString impresso;
    };
    for (const Caso& c : {Caso{0, false, QStringLiteral("RUA SAO JOAO NUMERO 10 ACAO")},
                          Caso{1, false, QStringLiteral("RUA SÃO JOÃO NÚMERO 10 AÇÃO")},
                          Caso{0, true, QStringLiteral("RUA SAO JOAO NUMERO 10 ACAO")}}) {
        SCOPED_TRACE(QStringLiteral("indicador %1%2").arg(c.indicador).arg(c.gravadaDepois ? ", gravada depois" : "")
                         .toStdString());
        conexao().executar(QStringLiteral("delete from xml_emitidos where dsCartaCorrecao = 'S'"));
        ui::RoteiroAtivo roteiro;
        EnvioCCeFalso* envio = nullptr;
        auto f = form(135, &envio);
        // Accented letters pasted (the test keyboard types ASCII only).
        preencher(*f, QStringLiteral("000321"), QString());
        f->edTextoCorrecao->insertPlainText(QStringLiteral("RUA SÃO JOÃO"));
        QTest::keyClick(f->edTextoCorrecao, Qt::Key_Return);
        f->edTextoCorrecao->insertPlainText(QStringLiteral("NÚMERO 10 AÇÃO"));
        ASSERT_EQ(f->edTextoCorrecao->toPlainText(), QStringLiteral("RUA SÃO JOÃO\nNÚMERO 10 AÇÃO"));
        f->cbIndAcentuacao->setCurrentIndex(c.indicador);
        f->cbNroCCe->setCurrentIndex(0);
        const auto antes = saida_->documentos.size();
        if (c.gravadaDepois) {
            conexao().executar(QStringLiteral("ALTER TABLE xml_emitidos RENAME TO xml_emitidos_fora"));
            f->btEnviaCCe->click();
            conexao().executar(QStringLiteral("ALTER TABLE xml_emitidos_fora RENAME TO xml_emitidos"));
            ASSERT_EQ(saida_->documentos.size(), antes);
            f->cbIndAcentuacao->setCurrentIndex(1 - c.indicador);
        }
        f->btEnviaCCe->click();
        ASSERT_EQ(envio->eventos.size(), 1);
        EXPECT_EQ(correcaoDoEvento(envio->eventos[0].correcao, envio->eventos[0].indicadorAcentuacao), c.impresso);
        ASSERT_EQ(saida_->documentos.size(), antes + 1);
        EXPECT_EQ(saida_->documentos.back().textos(QStringLiteral("rlMemo")), QStringList{c.impresso});
    }
}

// The event XML as the form files it (procEventoNFe: the event sent and the
// authoriser's answer), with each part open to change.
struct PartesDoEvento {
    QString chaveEvento = CHAVE;
    QString chaveResposta = CHAVE;
    QString tpEvento = QStringLiteral("110110");
    QString seqEvento = QStringLiteral("1");
    QString seqResposta = QStringLiteral("1");
    QString cStat = QStringLiteral("135");
    QString nProt = QStringLiteral("135260000099999");
    int respostas = 1;
};

QByteArray eventoArquivado(const PartesDoEvento& p) {
    QString x = QStringLiteral(
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/"
                    "nfe\" versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"ID110110%1%2\"><cOrgao>35</cOrgao>"
                    "<tpAmb>1</tpAmb><CNPJ>12345678000195</CNPJ><chNFe>%1</chNFe><dhEvento>2023-03-15T10:00:00-03:00"
                    "</dhEvento><tpEvento>%3</tpEvento><nSeqEvento>%2</nSeqEvento><verEvento>1.00</verEvento>"
                    "<detEvento versao=\"1.00\"><descEvento>Carta de Correcao</descEvento><xCorrecao>CORRIGIR O "
                    "ENDERECO</xCorrecao></detEvento></infEvento></evento>")
                    .arg(p.chaveEvento, p.seqEvento, p.tpEvento);
    for (int i = 0; i < p.respostas; ++i)
        x += QStringLiteral("<retEvento versao=\"1.00\"><infEvento><tpAmb>1</tpAmb><cStat>%1</cStat><xMotivo>Evento "
                            "registrado e vinculado a NF-e</xMotivo><chNFe>%2</chNFe><tpEvento>110110</tpEvento>"
                            "<nSeqEvento>%3</nSeqEvento><dhRegEvento>2023-03-15T10:00:01-03:00</dhRegEvento>"
                            "<nProt>%4</nProt></infEvento></retEvento>")
                 .arg(p.cStat, p.chaveResposta, p.seqResposta, p.nProt);
    return (x + QStringLiteral("</procEventoNFe>")).toUtf8();
}

// What a filed event XML is taken for: only a correction letter the
// authoriser registered, its event and its answer about the same note and
// number, each once.
TEST(CartaArquivada, SoACartaRegistradaDaMesmaNotaENumero) {
    const auto com = [](const std::function<void(PartesDoEvento&)>& mudar) {
        PartesDoEvento p;
        mudar(p);
        return eventoArquivado(p);
    };
    const struct {
        const char* nome;
        QByteArray xml;
        bool lida;
    } casos[] = {
        {"registrada", com([](PartesDoEvento&) {}), true},
        {"registrada sem vínculo (136)", com([](PartesDoEvento& p) { p.cStat = QStringLiteral("136"); }), true},
        {"recusada como duplicada", com([](PartesDoEvento& p) { p.cStat = QStringLiteral("573"); }), false},
        {"outro evento (cancelamento)", com([](PartesDoEvento& p) { p.tpEvento = QStringLiteral("110111"); }), false},
        {"resposta de outra nota",
         com([](PartesDoEvento& p) { p.chaveResposta = QStringLiteral("35261212345678000195550010000009991000009990"); }),
         false},
        {"resposta de outro número", com([](PartesDoEvento& p) { p.seqResposta = QStringLiteral("2"); }), false},
        {"número fora da faixa", com([](PartesDoEvento& p) { p.seqEvento = p.seqResposta = QStringLiteral("21"); }),
         false},
        {"chave curta", com([](PartesDoEvento& p) { p.chaveEvento = p.chaveResposta = CHAVE.left(43); }), false},
        {"sem protocolo", com([](PartesDoEvento& p) { p.nProt.clear(); }), false},
        {"duas respostas", com([](PartesDoEvento& p) { p.respostas = 2; }), false},
        {"sem resposta", com([](PartesDoEvento& p) { p.respostas = 0; }), false},
        {"cortado no meio", eventoArquivado({}).left(300), false},
        {"o que o envio de teste arquiva", QByteArray("<procEventoNFe><evento/></procEventoNFe>"), false},
        {"vazio", QByteArray(), false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QString porque;
        const std::optional<TCartaArquivada> carta = lerCartaArquivada(c.xml, &porque);
        ASSERT_EQ(carta.has_value(), c.lida) << porque.toStdString();
        if (!c.lida) {
            EXPECT_FALSE(porque.isEmpty());
            continue;
        }
        EXPECT_EQ(carta->chave, CHAVE);
        EXPECT_EQ(carta->sequencia, 1);
        EXPECT_EQ(carta->protocolo, QStringLiteral("135260000099999"));
        EXPECT_EQ(carta->registro, QStringLiteral("2023-03-15T10:00:01-03:00"));
    }
}

// The program stopped after the authoriser registered letter nº 1 and its
// event XML was filed, before its row was stored (the files as that stop
// leaves them, in this month's or the last month's folder). The next opening
// of the form stores it from the file and says so; [F2] with the same note
// and number sends nothing (the authoriser would refuse the duplicate) and
// says which letter holds the number; the next number is sent. A later
// opening finds nothing to do.
TEST_P(CartaCorrecao, RegistradaAntesDeUmaParadaGravadaNaAberturaENaoReenviada) {
    for (const char* mes : {"03-2023", "02-2023"}) {
        SCOPED_TRACE(mes);
        conexao().executar(QStringLiteral("delete from xml_emitidos where dsCartaCorrecao = 'S'"));
        QDir().mkpath(pasta_.filePath(QStringLiteral("Nota Fiscal Eletrônica/CC-e/%1").arg(QLatin1String(mes))));
        QFile arquivo(pasta_.filePath(QStringLiteral("Nota Fiscal Eletrônica/CC-e/%1/000321.xml").arg(QLatin1String(mes))));
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        arquivo.write(eventoArquivado({}));
        arquivo.close();

        ui::RoteiroAtivo roteiro;
        EnvioCCeFalso* envio = nullptr;
        auto f = form(135, &envio);
        ASSERT_EQ(roteiro.mostradas().size(), 1u);
        EXPECT_EQ(roteiro.mostradas()[0].texto,
                  QStringLiteral("A carta de correção nº 1 da nota 000321 foi registrada (protocolo 135260000099999) e "
                                 "não tinha sido gravada no sistema: foi gravada agora."));
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select dsLancamento, cdPessoa, dsStatus, dsModelo, chaveacesso, "
                                                   "nrProtocolo, tpEmissao from xml_emitidos where dsCartaCorrecao = 'S'")),
                  QStringList{QStringLiteral("000321|10|E|55|") + CHAVE + QStringLiteral("|135260000099999|1")});

        preencher(*f, QStringLiteral("000321"), QStringLiteral("corrigir o endereco"));
        f->cbNroCCe->setCurrentIndex(0);
        f->btEnviaCCe->click();
        EXPECT_TRUE(envio->eventos.isEmpty());
        EXPECT_EQ(roteiro.mostradas().back().texto,
                  QStringLiteral("A carta de correção nº 1 desta nota já foi registrada e gravada (protocolo "
                                 "135260000099999): escolha o número seguinte."));
        f->cbNroCCe->setCurrentIndex(1);
        f->btEnviaCCe->click();
        ASSERT_EQ(envio->eventos.size(), 1);
        EXPECT_EQ(envio->eventos[0].sequencia, 2);
        f.reset();

        // The letter nº 2 filed over nº 1's file (same note): stored; nothing left to do.
        const auto antes = roteiro.mostradas().size();
        auto outra = form(135);
        EXPECT_EQ(roteiro.mostradas().size(), antes);
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select count(*) from xml_emitidos where dsCartaCorrecao = 'S'")),
                  QStringList{QStringLiteral("2")});
        QFile::remove(arquivo.fileName());
    }
}

// A letter the opening stores (the program stopped between its filing and
// its row) was never printed: it cannot be sent again (the number is held)
// and the form prints only what it sends. The opening prints it as [F2]
// would have: its own PDF and the note's, from the filed event (number,
// the authoriser's registration time, protocol, correction text).
TEST_P(CartaCorrecao, CartaGravadaNaAberturaSaiImpressa) {
    const QString pastaMes = pasta_.filePath(QStringLiteral("Nota Fiscal Eletrônica/CC-e/03-2023"));
    QDir().mkpath(pastaMes);
    QFile arquivo(QDir(pastaMes).filePath(QStringLiteral("000321.xml")));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    arquivo.write(eventoArquivado({}));
    arquivo.close();

    ui::RoteiroAtivo roteiro;
    auto f = form(135);
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    ASSERT_TRUE(roteiro.mostradas()[0].texto.contains(QStringLiteral("foi gravada agora")));
    const QString pastaPdf = pasta_.filePath(QStringLiteral("Nota Fiscal Eletrônica/Reimpressão/10"));
    const QString daCarta = QDir(pastaPdf).filePath(QStringLiteral("CC - 000321 - %1 - 01.pdf").arg(CHAVE));
    ASSERT_TRUE(QFile::exists(daCarta));
    const QString texto = pdf::texto(daCarta, false);
    for (const char* t : {"CORRIGIR O ENDERECO", "135260000099999", "15/03/2023 10:00:01"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t;
    EXPECT_FALSE(texto.contains(QStringLiteral("15/03/2023 10:00:00")));
    EXPECT_EQ(pdf::codigosDeBarras(daCarta, 1), QStringList{CHAVE});
    EXPECT_TRUE(QFile::exists(QDir(pastaPdf).filePath(QStringLiteral("CC - 000321.pdf"))));
    ASSERT_EQ(saida_->documentos.size(), 1);
    EXPECT_EQ(saida_->documentos[0].textos(QStringLiteral("rlSeq")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(saida_->documentos[0].textos(QStringLiteral("QRLNFE2")), QStringList{QStringLiteral("N° 000321")});

    // A later opening has nothing to store, and prints nothing again.
    f.reset();
    auto outra = form(135);
    EXPECT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(saida_->documentos.size(), 1);
}

// A filed letter the opening could not store (the database failed then) was
// promised to the next opening. Meanwhile the next letter of the same note
// number is sent and filed under the same name: the letter waiting in that
// file is kept aside, not written over, and the next opening stores it.
TEST_P(CartaCorrecao, CartaAEsperaNoArquivoNaoESobrescritaPelaSeguinte) {
    const QString pastaMes = pasta_.filePath(QStringLiteral("Nota Fiscal Eletrônica/CC-e/03-2023"));
    QDir().mkpath(pastaMes);
    QFile arquivo(QDir(pastaMes).filePath(QStringLiteral("000321.xml")));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    arquivo.write(eventoArquivado({}));
    arquivo.close();

    ui::RoteiroAtivo roteiro;
    conexao().executar(QStringLiteral("ALTER TABLE xml_emitidos RENAME TO xml_emitidos_fora"));
    EnvioCCeFalso* envio = nullptr;
    auto f = form(135, &envio);
    conexao().executar(QStringLiteral("ALTER TABLE xml_emitidos_fora RENAME TO xml_emitidos"));
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    ASSERT_TRUE(roteiro.mostradas()[0].texto.contains(QStringLiteral("Ela será gravada na próxima abertura")))
        << roteiro.mostradas()[0].texto.toStdString();

    preencher(*f, QStringLiteral("000321"), QStringLiteral("corrigir o bairro"));
    f->cbNroCCe->setCurrentIndex(1);
    f->btEnviaCCe->click();
    ASSERT_EQ(envio->eventos.size(), 1);
    EXPECT_EQ(envio->eventos[0].sequencia, 2);
    f.reset();

    const auto antes = roteiro.mostradas().size();
    auto outra = form(135);
    ASSERT_EQ(roteiro.mostradas().size(), antes + 1);
    EXPECT_EQ(roteiro.mostradas().back().texto,
              QStringLiteral("A carta de correção nº 1 da nota 000321 foi registrada (protocolo 135260000099999) e "
                             "não tinha sido gravada no sistema: foi gravada agora."));
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select nrProtocolo from xml_emitidos where dsCartaCorrecao = 'S' "
                                               "order by nrProtocolo")),
              (QStringList{QStringLiteral("135260000012345"), QStringLiteral("135260000099999")}));
    // The name the letters are filed under holds the one sent last.
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(arquivo.readAll(), QByteArray("<procEventoNFe><evento/></procEventoNFe>"));
}

// A letter registered and left unstored, in March, either way it is left:
// the opening could not store it (and promised the next opening), or [F2]
// filed it and could not store its row (the form closed then). The form is
// next opened in June, when neither this month's folder nor the one before
// is March's: the letter is stored all the same, and the opening after that
// finds nothing to do.
TEST_P(CartaCorrecao, CartaAEsperaGravadaNaAberturaMesesDepois) {
    const QString pastaMarco = pasta_.filePath(QStringLiteral("Nota Fiscal Eletrônica/CC-e/03-2023"));
    const auto emJunho = [](TContextoCCe& c) { c.dataServidor = QDate(2023, 6, 20); };
    struct Caso {
        const char* nome;
        std::function<void(ui::RoteiroAtivo&)> deixar;
    } casos[] = {
        {"a abertura não gravou",
         [&](ui::RoteiroAtivo& roteiro) {
             QDir().mkpath(pastaMarco);
             QFile arquivo(QDir(pastaMarco).filePath(QStringLiteral("000321.xml")));
             ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
             arquivo.write(eventoArquivado({}));
             arquivo.close();
             conexao().executar(QStringLiteral("ALTER TABLE xml_emitidos RENAME TO xml_emitidos_fora"));
             auto f = form(135);
             conexao().executar(QStringLiteral("ALTER TABLE xml_emitidos_fora RENAME TO xml_emitidos"));
             ASSERT_EQ(roteiro.mostradas().size(), 1u);
             ASSERT_TRUE(roteiro.mostradas()[0].texto.contains(QStringLiteral("Ela será gravada na próxima abertura")))
                 << roteiro.mostradas()[0].texto.toStdString();
         }},
        {"o [F2] não gravou",
         [&](ui::RoteiroAtivo& roteiro) {
             EnvioCCeFalso* envio = nullptr;
             auto f = form(135, &envio);
             envio->xml = QString::fromUtf8(eventoArquivado({}));
             preencher(*f, QStringLiteral("000321"), QStringLiteral("corrigir o endereco"));
             conexao().executar(QStringLiteral("ALTER TABLE xml_emitidos RENAME TO xml_emitidos_fora"));
             f->btEnviaCCe->click();
             conexao().executar(QStringLiteral("ALTER TABLE xml_emitidos_fora RENAME TO xml_emitidos"));
             ASSERT_EQ(envio->eventos.size(), 1);
             ASSERT_TRUE(roteiro.mostradas().back().texto.contains(QStringLiteral("não foi possível gravá-la")))
                 << roteiro.mostradas().back().texto.toStdString();
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conexao().executar(QStringLiteral("delete from xml_emitidos where dsCartaCorrecao = 'S'"));
        QDir(pasta_.filePath(QStringLiteral("Nota Fiscal Eletrônica"))).removeRecursively();
        ui::RoteiroAtivo roteiro;
        c.deixar(roteiro);
        if (HasFatalFailure()) return;

        const auto antes = roteiro.mostradas().size();
        auto junho = form(135, nullptr, emJunho);
        ASSERT_EQ(roteiro.mostradas().size(), antes + 1);
        EXPECT_EQ(roteiro.mostradas().back().texto,
                  QStringLiteral("A carta de correção nº 1 da nota 000321 foi registrada (protocolo 135260000099999) e "
                                 "não tinha sido gravada no sistema: foi gravada agora."));
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select nrProtocolo from xml_emitidos where dsCartaCorrecao = 'S'")),
                  QStringList{QStringLiteral("135260000099999")});
        junho.reset();
        auto depois = form(135, nullptr, emJunho);
        EXPECT_EQ(roteiro.mostradas().size(), antes + 1);
    }
}

// The record of letters waiting cannot be written (a folder stands under its
// name): a letter the opening could not store is not promised to the next
// opening; the operator reads where its file is.
TEST_P(CartaCorrecao, CartaAEsperaSemRegistroNaoPrometeAProximaAbertura) {
    const QString cce = pasta_.filePath(QStringLiteral("Nota Fiscal Eletrônica/CC-e"));
    QDir().mkpath(cce + QStringLiteral("/03-2023"));
    QDir().mkpath(cce + QStringLiteral("/cartas a gravar.txt"));
    QFile arquivo(cce + QStringLiteral("/03-2023/000321.xml"));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    arquivo.write(eventoArquivado({}));
    arquivo.close();
    ui::RoteiroAtivo roteiro;
    conexao().executar(QStringLiteral("ALTER TABLE xml_emitidos RENAME TO xml_emitidos_fora"));
    auto f = form(135);
    conexao().executar(QStringLiteral("ALTER TABLE xml_emitidos_fora RENAME TO xml_emitidos"));
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    const QString texto = roteiro.mostradas()[0].texto;
    EXPECT_FALSE(texto.contains(QStringLiteral("Ela será gravada na próxima abertura"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Não foi possível anotá-la para a próxima abertura desta tela; o "
                                              "arquivo dela é ") +
                               QDir::toNativeSeparators(arquivo.fileName()) +
                               QStringLiteral(". Não a envie de novo.")))
        << texto.toStdString();
}

// The database out of reach (the till's connection closed) when the note
// is looked up: told, nothing thrown out of the button (it went through
// Qt's event loop), and the note found before is no longer the letter's, so
// [F2] sends nothing; with the connection back the note is found again.
TEST_P(CartaCorrecao, BancoForaDoArNaProcuraDito) {
    ui::RoteiroAtivo roteiro;
    std::unique_ptr<db::Conexao> caixa = banco().novaConexao(QStringLiteral("CaixaDaCarta"));
    EnvioCCeFalso* envio = nullptr;
    auto f = form(135, &envio, [&](TContextoCCe& c) { c.conexao = caixa.get(); });
    preencher(*f, QStringLiteral("000321"), QStringLiteral("ENDERECO DO DESTINATARIO CORRIGIDO"));
    ASSERT_EQ(f->edChaveNFe->text(), CHAVE);
    caixa->fechar();
    roteiro.roteiro().mostradas.clear();
    EXPECT_NO_THROW(f->btnLocalizarLancto->click());
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_TRUE(roteiro.mostradas().back().texto.startsWith(QStringLiteral("Não foi possível procurar a nota. Motivo: ")))
        << roteiro.mostradas().back().texto.toStdString();
    EXPECT_TRUE(f->edChaveNFe->text().isEmpty());
    EXPECT_TRUE(f->edtDestinatario->text().isEmpty());
    EXPECT_EQ(f->EdtLancto->text(), QStringLiteral("000321"));
    EXPECT_NO_THROW(f->btEnviaCCe->click());
    EXPECT_EQ(roteiro.mostradas().back().texto, QStringLiteral("Localize a nota fiscal antes de enviar a carta de correção."));
    EXPECT_TRUE(envio->eventos.isEmpty());
    caixa->abrir();
    f->btnLocalizarLancto->click();
    EXPECT_EQ(f->edChaveNFe->text(), CHAVE);
    EXPECT_EQ(f->edtDestinatario->text(), QStringLiteral("10 | MARIA DA SILVA"));
}

// Two tills store the same registered letter at once (the letter's form
// opened on both, its event XML filed in the shared base folder; or one
// till's [F2] retry while the other's form opens). Each looked for the
// letter's protocol and found none (the other's row not yet committed), and
// both inserted: on PostgreSQL two rows of one letter, the letter listed and
// printed twice. Now one row; both are told it is stored.
TEST_P(CartaCorrecao, DoisCaixasGravandoAMesmaCartaUmaLinhaSo) {
    const bool pg = conexao().motor() == db::Motor::PostgreSQL;
    if (pg) {
        // The first insert waits on a lock the test holds: the second till
        // looks for the letter while the first's row is not yet committed.
        conexao().executar(QStringLiteral("CREATE FUNCTION kelv_espera() RETURNS trigger LANGUAGE plpgsql AS $$ "
                                          "BEGIN PERFORM pg_advisory_xact_lock(4749); RETURN NEW; END $$"));
        conexao().executar(QStringLiteral("CREATE TRIGGER espera BEFORE INSERT ON xml_emitidos FOR EACH ROW "
                                          "EXECUTE FUNCTION kelv_espera()"));
        conexao().executar(QStringLiteral("select pg_advisory_lock(4749)"));
    }
    TLinhaDaCarta l;
    l.lancamento = QStringLiteral("000321");
    l.cdPessoa = 10;
    l.dsStatus = QStringLiteral("E");
    l.chave = CHAVE;
    l.protocolo = QStringLiteral("135260000099999");
    l.xml = QStringLiteral("<procEventoNFe/>");
    l.emissao = QDate(2023, 3, 15);
    const QString stringConexao = banco().stringConexao();
    bool gravada[2] = {false, false};
    QString motivo[2];
    const auto gravar = [&](int k) {
        try {
            db::Conexao c(QStringLiteral("Carta%1").arg(k));
            c.definirStringConexao(stringConexao);
            c.abrir();
            gravada[k] = gravarLinhaDaCarta(c, l, &motivo[k]);
        } catch (const std::exception& e) {
            motivo[k] = mensagemDe(e);
        }
    };
    std::thread primeiro(gravar, 0);
    if (pg) {
        EXPECT_GE(esperarSessoesEmBloqueio(conexao(), 1), 1);
    }
    std::thread segundo(gravar, 1);
    if (pg) {
        EXPECT_GE(esperarSessoesEmBloqueio(conexao(), 2), 2);
        conexao().executar(QStringLiteral("select pg_advisory_unlock(4749)"));
    }
    primeiro.join();
    segundo.join();
    if (pg) {
        conexao().executar(QStringLiteral("DROP TRIGGER espera ON xml_emitidos"));
    }
    EXPECT_TRUE(gravada[0]) << motivo[0].toStdString();
    EXPECT_TRUE(gravada[1]) << motivo[1].toStdString();
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select dsLancamento, nrProtocolo from xml_emitidos where "
                                               "dsCartaCorrecao = 'S'")),
              QStringList{QStringLiteral("000321|135260000099999")});
}

// Two letters of one note, each printed: letter nº 2's PDF does not take
// the place of nº 1's. Each letter has its own file, named by its number as
// a letter's XML kept aside is; the note's name holds the latest letter.
// A PDF at the note's name printed before each letter had its own file is
// kept aside, not written over.
TEST_P(CartaCorrecao, CadaCartaDaNotaComSeuPdf) {
    const QString pastaPdf = pasta_.filePath(QStringLiteral("Nota Fiscal Eletrônica/Reimpressão/10"));
    const QString daNota = QDir(pastaPdf).filePath(QStringLiteral("CC - 000321.pdf"));
    const auto daCarta = [&](int n) {
        return QDir(pastaPdf).filePath(QStringLiteral("CC - 000321 - %1 - %2.pdf").arg(CHAVE).arg(n, 2, 10, QLatin1Char('0')));
    };
    const auto textoDe = [](const QString& arquivo) { return pdf::texto(arquivo, false); };
    struct Caso {
        const char* nome;
        QByteArray antes;   // a PDF at the note's name before the first letter
    };
    const Caso casos[] = {
        {"sem PDF de antes", {}},
        {"com o PDF de uma carta impressa antes", QByteArray("%PDF-1.4 carta de antes")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QDir(pastaPdf).removeRecursively();
        conexao().executar(QStringLiteral("delete from xml_emitidos where dsCartaCorrecao = 'S'"));
        if (!c.antes.isEmpty()) {
            QDir().mkpath(pastaPdf);
            QFile f(daNota);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.antes);
        }
        ui::RoteiroAtivo roteiro;
        EnvioCCeFalso* envio = nullptr;
        auto f = form(135, &envio);
        preencher(*f, QStringLiteral("000321"), QStringLiteral("corrigir o endereco"));
        f->btEnviaCCe->click();
        envio->protocolo = QStringLiteral("135260000012346");
        preencher(*f, QStringLiteral("000321"), QStringLiteral("corrigir o bairro tambem"));
        f->btEnviaCCe->click();
        ASSERT_EQ(envio->eventos.size(), 2);
        EXPECT_EQ(envio->eventos[1].sequencia, 2);

        // Letter nº 1's print is still in the folder.
        QStringList comAPrimeira;
        for (const QString& a : QDir(pastaPdf).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
            if (textoDe(QDir(pastaPdf).filePath(a)).contains(QStringLiteral("CORRIGIR O ENDERECO"))) comAPrimeira << a;
        EXPECT_EQ(comAPrimeira, QStringList{QFileInfo(daCarta(1)).fileName()});
        ASSERT_TRUE(QFile::exists(daCarta(1)));
        ASSERT_TRUE(QFile::exists(daCarta(2)));
        EXPECT_TRUE(textoDe(daCarta(1)).contains(QStringLiteral("CORRIGIR O ENDERECO")));
        EXPECT_TRUE(textoDe(daCarta(1)).contains(QStringLiteral("135260000012345")));
        EXPECT_TRUE(textoDe(daCarta(2)).contains(QStringLiteral("CORRIGIR O BAIRRO TAMBEM")));
        EXPECT_TRUE(textoDe(daCarta(2)).contains(QStringLiteral("135260000012346")));
        ASSERT_TRUE(QFile::exists(daNota));
        EXPECT_TRUE(textoDe(daNota).contains(QStringLiteral("CORRIGIR O BAIRRO TAMBEM")));
        QStringList esperados{QFileInfo(daNota).fileName(), QFileInfo(daCarta(1)).fileName(),
                              QFileInfo(daCarta(2)).fileName()};
        if (!c.antes.isEmpty()) {
            QFile guardado(QDir(pastaPdf).filePath(QStringLiteral("CC - 000321 - anterior.pdf")));
            ASSERT_TRUE(guardado.open(QIODevice::ReadOnly));
            EXPECT_EQ(guardado.readAll(), c.antes);
            esperados << guardado.fileName().section(QLatin1Char('/'), -1);
        }
        esperados.sort();
        EXPECT_EQ(QDir(pastaPdf).entryList(QDir::Files, QDir::Name), esperados);
    }
}

INSTANCIAR_EM_CADA_BANCO(CartaCorrecao);

} // namespace

} // namespace arquivo_CartaCorrecaoTest
