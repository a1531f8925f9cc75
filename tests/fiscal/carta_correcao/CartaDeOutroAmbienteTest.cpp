// A correction letter registered in the other environment than the shop's
// (a letter sent in homologation found in the letters' folder of a shop in
// production, or an answer of the other service) is no letter of the note:
// not stored under it, said to the operator with the note and environment,
// its file left where it is, and its number still free for the real letter.

#include "fiscal/CartaCorrecao.h"
#include "fiscal/CartaArquivada.h"
#include "fiscal/RelCCe.h"
#include "platform/db/Query.h"
#include "platform/report/Saida.h"
#include "platform/ui/Mensagem.h"
#include "tests/fixtures/BancoDeTeste.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_CartaDeOutroAmbienteTest {

namespace carta_de_outro_ambiente {

const QString CHAVE = QStringLiteral("35261212345678000195550010000003211000003210");
const QString HOMOLOGACAO = QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");

// The event XML (procEventoNFe) of letter `sequencia` of the note, its event
// sent in `doEvento` and its answer given in `daResposta`.
QByteArray cartaRegistrada(int doEvento, int daResposta, int sequencia, const QString& protocolo) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
               "versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"ID110110%1%2\"><cOrgao>35</cOrgao>"
               "<tpAmb>%3</tpAmb><CNPJ>12345678000195</CNPJ><chNFe>%1</chNFe><dhEvento>2023-03-15T10:00:00-03:00"
               "</dhEvento><tpEvento>110110</tpEvento><nSeqEvento>%2</nSeqEvento><verEvento>1.00</verEvento>"
               "<detEvento versao=\"1.00\"><descEvento>Carta de Correcao</descEvento><xCorrecao>CORRIGIR O "
               "ENDERECO</xCorrecao></detEvento></infEvento></evento><retEvento versao=\"1.00\"><infEvento>"
               "<tpAmb>%4</tpAmb><cStat>135</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo>"
               "<chNFe>%1</chNFe><tpEvento>110110</tpEvento><nSeqEvento>%2</nSeqEvento><dhRegEvento>"
               "2023-03-15T10:00:01-03:00</dhRegEvento><nProt>%5</nProt></infEvento></retEvento></procEventoNFe>")
        .arg(CHAVE)
        .arg(sequencia)
        .arg(doEvento)
        .arg(daResposta)
        .arg(protocolo)
        .toUtf8();
}

// The authoriser's answer: registered, its event XML in the environment
// `ambienteDaResposta` (0: the environment the event was sent in).
class EnvioQueRegistra : public IEnvioCCe {
public:
    int ambienteDaResposta = 0;
    QList<TEventoCCe> eventos;
    TRespostaCCe enviar(const TEventoCCe& e) override {
        eventos << e;
        TRespostaCCe r;
        r.status = 135;
        r.mensagem = QStringLiteral("Evento registrado e vinculado a NF-e");
        r.protocolo = QStringLiteral("13526000001234%1").arg(eventos.size());
        r.dataHoraRegistro = QStringLiteral("15/03/2023 10:00:01");
        const int ambiente = ambienteDaResposta ? ambienteDaResposta : e.ambiente;
        r.xml = QString::fromUtf8(cartaRegistrada(e.ambiente, ambiente, e.sequencia, r.protocolo));
        return r;
    }
};

class CartaDeOutroAmbiente : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped()) return;
        conexao().executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa) values (10, 'MARIA DA SILVA')"));
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into xml_emitidos (dsLancamento, cdPessoa, dsStatus, dsModelo, chaveacesso, "
                                "nrProtocolo) values ('000321', 10, 'E', '55', :C, '1352600001')"));
        q.param(QStringLiteral("C"), CHAVE);
        q.execSQL();
        saida_ = std::make_unique<rel::SaidaEmPdf>(pasta_.filePath(QStringLiteral("saida")));
        anterior_ = rel::definirSaida(saida_.get());
    }
    void TearDown() override {
        rel::definirSaida(anterior_);
        TesteEmBanco::TearDown();
    }
    std::unique_ptr<TFrmCartaCorrecao> form(int ambiente, EnvioQueRegistra** envio) {
        TContextoCCe c;
        c.conexao = &conexao();
        c.pastaBase = pasta_.path();
        c.dataServidor = QDate(2023, 3, 15);
        c.ambienteNFe = ambiente;
        c.autorizadorNFCe = &autorizador_;
        c.razaoSocial = QStringLiteral("LOJA AGIL LTDA");
        auto e = std::make_unique<EnvioQueRegistra>();
        *envio = e.get();
        auto f = std::make_unique<TFrmCartaCorrecao>(c, std::move(e));
        f->show();
        QApplication::setActiveWindow(f.get());
        return f;
    }
    QString arquivar(const QByteArray& xml) {
        const QString mes = pasta_.filePath(QStringLiteral("Nota Fiscal Eletrônica/CC-e/03-2023"));
        QDir().mkpath(mes);
        QFile f(QDir(mes).filePath(QStringLiteral("000321.xml")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(xml);
        return f.fileName();
    }
    // The protocols stored as the note's letters.
    QStringList cartasGravadas() {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select nrProtocolo from xml_emitidos where dsCartaCorrecao = 'S' order by 1"));
        q.open();
        QStringList r;
        for (; !q.eof(); q.next()) r << q.campo(0).asString().trimmed();
        return r;
    }
    // Letter nº 1 of note 000321 typed and [F2] pressed.
    void enviarCartaUm(TFrmCartaCorrecao& f) {
        f.EdtLancto->setText(QStringLiteral("000321"));
        f.btnLocalizarLancto->click();
        f.cbNroCCe->setCurrentIndex(0);
        f.edTextoCorrecao->setFocus();
        QTest::keyClicks(f.edTextoCorrecao, QStringLiteral("CORRIGIR O ENDERECO DO DESTINATARIO"));
        QTest::keyClick(&f, Qt::Key_F2);
    }
    QTemporaryDir pasta_;
    QString autorizador_;
    std::unique_ptr<rel::SaidaEmPdf> saida_;
    rel::Saida* anterior_ = nullptr;
};

// The opening finds a filed letter nº 1 of note 000321. Of the shop's
// environment it is stored and printed as that environment's; of the other
// (or with its event and answer apart) it is said with the note and the
// environment, not stored, its file left, and [F2] sends the real letter nº 1
// and prints it as the shop's environment.
TEST_P(CartaDeOutroAmbiente, CartaArquivadaDeOutroAmbienteNaoEDaNota) {
    const struct {
        const char* nome;
        int daLoja, doEvento, daResposta;
        bool daNota;
        const char* dito;   // in the message of a letter not the note's
    } casos[] = {
        {"homologação numa loja em produção", 1, 2, 2, false, "ambiente de homologação, e a loja emite em produção"},
        {"produção numa loja em homologação", 2, 1, 1, false, "ambiente de produção, e a loja emite em homologação"},
        {"evento em produção, resposta de homologação", 1, 1, 2, false, "ambiente de homologação"},
        {"homologação numa loja em homologação", 2, 2, 2, true, ""},
        {"produção numa loja em produção", 1, 1, 1, true, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        conexao().executar(QStringLiteral("delete from xml_emitidos where dsCartaCorrecao = 'S'"));
        saida_->documentos.clear();
        const QByteArray xml = cartaRegistrada(c.doEvento, c.daResposta, 1, QStringLiteral("135230000000777"));
        const QString arquivo = arquivar(xml);

        ui::RoteiroAtivo roteiro;
        EnvioQueRegistra* envio = nullptr;
        auto f = form(c.daLoja, &envio);
        ASSERT_EQ(roteiro.mostradas().size(), 1u);
        const QString dito = roteiro.mostradas()[0].texto;
        if (c.daNota) {
            EXPECT_TRUE(dito.contains(QStringLiteral("foi gravada agora"))) << dito.toStdString();
            EXPECT_EQ(cartasGravadas(), QStringList{QStringLiteral("135230000000777")});
            ASSERT_EQ(saida_->documentos.size(), 1);
            EXPECT_EQ(saida_->documentos[0].textos(QStringLiteral("QrlbEMpresa")).join(QString()) == HOMOLOGACAO,
                      c.daLoja == 2);
            continue;
        }
        EXPECT_TRUE(dito.contains(QStringLiteral("nº 1 da nota 000321"))) << dito.toStdString();
        EXPECT_TRUE(dito.contains(QString::fromUtf8(c.dito))) << dito.toStdString();
        EXPECT_TRUE(dito.contains(QDir::toNativeSeparators(arquivo))) << dito.toStdString();
        EXPECT_TRUE(cartasGravadas().isEmpty());
        EXPECT_TRUE(saida_->documentos.isEmpty());
        QFile lido(arquivo);
        ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
        EXPECT_EQ(lido.readAll(), xml);
        lido.close();

        // The real letter nº 1 goes, is stored and printed as the shop's.
        enviarCartaUm(*f);
        ASSERT_EQ(envio->eventos.size(), 1);
        EXPECT_EQ(envio->eventos[0].sequencia, 1);
        EXPECT_EQ(cartasGravadas(), QStringList{QStringLiteral("135260000012341")});
        ASSERT_EQ(saida_->documentos.size(), 1);
        EXPECT_EQ(saida_->documentos[0].textos(QStringLiteral("QrlbEMpresa")).join(QString()) == HOMOLOGACAO,
                  c.daLoja == 2);
        // The foreign letter's file is kept, beside the real letter's.
        bool guardada = false;
        for (const QString& nome : QDir(QFileInfo(arquivo).absolutePath()).entryList({QStringLiteral("*.xml")})) {
            QFile x(QDir(QFileInfo(arquivo).absolutePath()).filePath(nome));
            if (x.open(QIODevice::ReadOnly)) guardada = guardada || x.readAll() == xml;
        }
        EXPECT_TRUE(guardada);
        QDir(pasta_.filePath(QStringLiteral("Nota Fiscal Eletrônica/CC-e"))).removeRecursively();
    }
}

// [F2]: an answer registered in the other environment than the shop's is
// refused as the opening refuses a filed one (not stored, nothing printed,
// the environment said), and a letter of the other environment stored
// before holds no number of the note: letter nº 1 is sent.
TEST_P(CartaDeOutroAmbiente, RespostaDeOutroAmbienteNoEnvioNaoEDaNota) {
    ui::RoteiroAtivo roteiro;
    EnvioQueRegistra* envio = nullptr;
    auto f = form(1, &envio);
    envio->ambienteDaResposta = 2;
    enviarCartaUm(*f);
    ASSERT_EQ(envio->eventos.size(), 1);
    EXPECT_TRUE(cartasGravadas().isEmpty());
    EXPECT_TRUE(saida_->documentos.isEmpty());
    ASSERT_FALSE(roteiro.mostradas().empty());
    const QString dito = roteiro.mostradas().back().texto;
    EXPECT_TRUE(dito.contains(QStringLiteral("nº 1 da nota 000321"))) << dito.toStdString();
    EXPECT_TRUE(dito.contains(QStringLiteral("ambiente de homologação, e a loja emite em produção")))
        << dito.toStdString();

    // A homologation letter nº 1 stored as the note's (as it was before):
    // it holds no number of the production note.
    db::Query q(conexao());
    q.setSQL(QStringLiteral("insert into XML_Emitidos (dsLancamento, cdPessoa, dsStatus, dsModelo, chaveacesso, "
                            "nrProtocolo, arquivo, dsCartaCorrecao) values ('000321', 10, 'E', '55', :C, "
                            "'135230000000777', :X, 'S')"));
    q.param(QStringLiteral("C"), CHAVE);
    q.param(QStringLiteral("X"), QString::fromUtf8(cartaRegistrada(2, 2, 1, QStringLiteral("135230000000777"))));
    q.execSQL();
    envio->ambienteDaResposta = 0;
    f->edTextoCorrecao->clear();
    enviarCartaUm(*f);
    ASSERT_EQ(envio->eventos.size(), 2);
    EXPECT_EQ(envio->eventos[1].sequencia, 1);
    EXPECT_EQ(cartasGravadas(), (QStringList{QStringLiteral("135230000000777"), QStringLiteral("135260000012342")}));
    ASSERT_EQ(saida_->documentos.size(), 1);
    EXPECT_NE(saida_->documentos[0].textos(QStringLiteral("QrlbEMpresa")).join(QString()), HOMOLOGACAO);
}

// The rule itself on what a file or an answer may hold: an environment
// missing, unknown or repeated is never taken for the shop's.
TEST(AmbienteDaCarta, SoAsDuasPartesNoAmbienteDaLoja) {
    const QByteArray producao = cartaRegistrada(1, 1, 1, QStringLiteral("135230000000777"));
    const auto trocado = [&](const char* de, const char* para) { return QByteArray(producao).replace(de, para); };
    const struct {
        const char* nome;
        QByteArray xml;
        int daLoja;
        bool daLojaAceita;   // cartaDeOutroAmbiente empty
        bool lida;           // lerCartaArquivada reads a letter
    } casos[] = {
        {"produção na produção", producao, 1, true, true},
        {"produção na homologação", producao, 2, false, true},
        {"resposta sem ambiente", trocado("<infEvento><tpAmb>1</tpAmb>", "<infEvento>"), 1, true, false},
        {"evento sem ambiente", trocado("<cOrgao>35</cOrgao><tpAmb>1</tpAmb>", "<cOrgao>35</cOrgao>"), 1, true, false},
        {"ambiente desconhecido", trocado("<infEvento><tpAmb>1</tpAmb>", "<infEvento><tpAmb>3</tpAmb>"), 1, false, true},
        {"ambiente repetido", trocado("<infEvento><tpAmb>1</tpAmb>", "<infEvento><tpAmb>1</tpAmb><tpAmb>2</tpAmb>"), 1,
         false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(cartaDeOutroAmbiente(c.xml, c.daLoja).isEmpty(), c.daLojaAceita);
        const std::optional<TCartaArquivada> carta = lerCartaArquivada(c.xml);
        EXPECT_EQ(carta.has_value(), c.lida);
        if (carta) { EXPECT_EQ(carta->ambiente, 1); }
    }
}

INSTANCIAR_EM_CADA_BANCO(CartaDeOutroAmbiente);

} // namespace carta_de_outro_ambiente

} // namespace arquivo_CartaDeOutroAmbienteTest
