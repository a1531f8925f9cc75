// Referenced documents of an NF-e: the grid row -> record table (key, coupon,
// paper note; CPF 11 / CNPJ 14 characters), the IBGE codes and the model
// list, the required fields of a typed document, the search of a stored
// launch on both engines, and the form's refusals (a launch referenced
// twice, a second reference of a complementary note).

#include <gtest/gtest.h>

#include "core/TeclaEnter.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "sale/nfe/FrmDestinatario.h"
#include "sale/nfe/FrmReferenciamento.h"
#include "fiscal/Referenciamento.h"
#include "platform/ui/Mensagem.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/TelaDeTeste.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ReferenciamentoTest {

using namespace referencias;


TEST(Referenciamento, CodigosIBGEEModelos) {
    const std::vector<std::pair<const char*, int>> casos{{"RO", 11}, {"RN", 24}, {"SP", 35}, {"DF", 53},
                                                          {"TO", 17}, {"rn", 0},  {"EX", 0},  {"", 0}};
    for (const auto& [uf, codigo] : casos) EXPECT_EQ(retornarCodigoIBGEUF(QString::fromLatin1(uf)), codigo) << uf;
    const QStringList ufs = ufsDoBrasil();
    ASSERT_EQ(ufs.size(), 27);
    EXPECT_EQ(ufs.first(), QStringLiteral("AC"));
    EXPECT_EQ(ufs.last(), QStringLiteral("TO"));
    for (const QString& uf : ufs) EXPECT_GT(retornarCodigoIBGEUF(uf), 0) << uf.toStdString();
    const QStringList modelos = modelosDocumento();
    ASSERT_EQ(modelos.size(), 27);
    EXPECT_EQ(modelos.mid(0, 4), (QStringList{"55", "65", "2D", "24"}));
    EXPECT_EQ(modelos.last(), QStringLiteral("57"));
    EXPECT_EQ(QSet<QString>(modelos.begin(), modelos.end()).size(), 27);
    QComboBox combo;
    combo.addItem(QStringLiteral("XX"));
    preencherModelosDocumento(&combo);
    EXPECT_EQ(combo.count(), 28);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("XX"));
    EXPECT_EQ(combo.itemText(3), QStringLiteral("2D"));
}

TEST(Referenciamento, LinhaDaGradeViraNotaReferenciada) {
    const QString chave(44, QLatin1Char('3'));
    struct Caso {
        const char* nome;
        QStringList linha;
        QString numero, modelo, coo, ecf, cnpj, cpf, tipoEmissao, chave;
        double valor;
        int cUF, tipoEmitente, tipoOperacao, pessoa;
        bool credito;
    };
    const std::vector<Caso> casos{
        {"chave digitada",
         {"001", "", "0,00", "", "", "", chave, "", "", "", "", "", "", "", "0"},
         "", "", "", "", "", "", "", chave, 0, 0, 0, 0, 0, false},
        {"cupom digitado",
         {"002", "12345607", "0,00", "", "2D", "", "", "Própria", "", "", "", "Sim", "2", "1", "0"},
         "12345607", "2D", "123456", "007", "", "", "P", "", 0, 0, 2, 1, 0, true},
        {"nota em papel com CPF",
         {"003", "4711", "0,00", "2403", "01", "1", "", "Terceiro", "52998224725", "", "35", "Não", "", "", "0"},
         "4711", "01", "", "", "", "52998224725", "T", "", 0, 35, 0, 0, 0, false},
        {"lançamento da base com CNPJ",
         {"004", "000123", "150,50", "2405", "55", "1", chave, "Própria", " 98765432000198 ", "86543210", "33", "",
          "1", "0", "3"},
         "000123", "55", "", "", "98765432000198", "", "P", chave, 150.5, 33, 1, 0, 3, false},
        {"célula de valor ilegível", {"005", "9", "abc"}, "9", "", "", "", "", "", "", "", 0, 0, 0, 0, 0, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto n = notaDaLinha(c.linha);
        EXPECT_EQ(n->_numero, c.numero);
        EXPECT_EQ(n->_modelo, c.modelo);
        EXPECT_EQ(n->_coo, c.coo);
        EXPECT_EQ(n->_numeroECF, c.ecf);
        EXPECT_EQ(n->_CNPJ, c.cnpj);
        EXPECT_EQ(n->_CPF, c.cpf);
        EXPECT_EQ(n->_tipoEmisao, c.tipoEmissao);
        EXPECT_EQ(n->_chaveAcesso, c.chave);
        EXPECT_EQ(n->_valor, Currency::deDouble(c.valor));
        EXPECT_EQ(n->_cUF, c.cUF);
        EXPECT_EQ(n->_tipoEmitente, c.tipoEmitente);
        EXPECT_EQ(n->_tipoOperacao, c.tipoOperacao);
        EXPECT_EQ(n->_codigoPessoa, c.pessoa);
        EXPECT_EQ(n->_gerarCredito, c.credito);
    }
}

TEST(Referenciamento, DocumentoDigitadoCamposEEmissao) {
    DocumentoDigitado papel;
    papel.tipo = 2;
    papel.numero = QStringLiteral("4711");
    papel.serie = QStringLiteral("1");
    papel.codigoUF = QStringLiteral("35");
    papel.modelo = QStringLiteral("01");
    papel.emissao = QStringLiteral("2403");
    papel.cnpjCpf = QStringLiteral("52998224725");
    EXPECT_TRUE(camposObrigatoriosPreenchidos(papel));
    DocumentoDigitado semData = papel;
    semData.emissao = QStringLiteral("AAMM");   // the field's prompt, never typed
    EXPECT_FALSE(camposObrigatoriosPreenchidos(semData));
    DocumentoDigitado curtoDoc = papel;
    curtoDoc.cnpjCpf = QStringLiteral("1234567890");
    EXPECT_FALSE(camposObrigatoriosPreenchidos(curtoDoc));
    DocumentoDigitado chave;
    chave.chave = QString(43, QLatin1Char('1'));
    EXPECT_FALSE(camposObrigatoriosPreenchidos(chave));
    chave.chave += QLatin1Char('1');
    EXPECT_TRUE(camposObrigatoriosPreenchidos(chave));
    DocumentoDigitado cupom;
    cupom.tipo = 1;
    cupom.cupom = QStringLiteral("1234567");
    cupom.modelo = QStringLiteral("2D");
    EXPECT_FALSE(camposObrigatoriosPreenchidos(cupom));
    cupom.cupom += QLatin1Char('8');
    EXPECT_TRUE(camposObrigatoriosPreenchidos(cupom));

    // The emission column of a paper note: own, or the other party's for a
    // return to suppliers and an entry note; never the typed year and month.
    for (int natureza : {0, 1, 2, 8, 9}) {
        const QStringList l = linhaDigitada(papel, 1, QString(), natureza);
        EXPECT_EQ(l.at(ColTipoEmissao), natureza == 2 || natureza == 9 ? QStringLiteral("Terceiro")
                                                                        : QStringLiteral("Própria"));
        EXPECT_EQ(l.at(ColEmissao), QStringLiteral("2403"));
        EXPECT_EQ(notaDaLinha(l)->_tipoEmisao, natureza == 2 || natureza == 9 ? QStringLiteral("T") : QStringLiteral("P"));
    }
    const QStringList c = linhaDigitada(cupom, 12, QStringLiteral("Sim"), 1);
    EXPECT_EQ(c.at(ColItem), QStringLiteral("012"));
    EXPECT_EQ(c.at(ColValor), QStringLiteral("0,00"));
    EXPECT_EQ(c.at(ColPessoa), QStringLiteral("0"));
    EXPECT_EQ(c.at(ColCredito), QStringLiteral("Sim"));
}

TEST(Referenciamento, ComplementarAceitaUmaReferencia) {
    TLista<TNotaReferenciada> lista;
    EXPECT_TRUE(recusaDeReferencia(&lista, 8).isEmpty());
    EXPECT_TRUE(recusaDeReferencia(nullptr, 8).isEmpty());
    lista.Add(TNotaReferenciada::Novo());
    EXPECT_EQ(recusaDeReferencia(&lista, 8), QStringLiteral("Nota complementar só poderá haver um referenciamento!"));
    EXPECT_TRUE(recusaDeReferencia(&lista, 1).isEmpty());
}

namespace {

class ReferenciamentoEmBanco : public TesteEmModulo {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true, {}}; }

    void lancamento(const QString& n, int pessoa, const QString& modelo, const QString& chave,
                    const QDateTime& emissao, const QString& cancelado = {}, const QString& status = QStringLiteral("E")) {
        executar(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor, vlAcrescimo, "
                                "vlDesconto, dsModelo, dsSerie, NRCHVACESSO, dsUf, dsEmitente, dsCFOP, dsCancelado) "
                                "values (:n, :s, :p, :d, 100, 5, 2.5, :m, '1', :k, 'RJ', 'P', '5102', :c)"),
                 {{"n", n}, {"p", pessoa}, {"d", emissao}, {"m", modelo}, {"s", status}, {"k", chave},
                  {"c", cancelado.isEmpty() ? QVariant() : QVariant(cancelado)}});
        executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                                "vlUnitario) values (:n, :p, :s, 1, 2, 1, 100)"),
                 {{"n", n}, {"p", pessoa}, {"s", status}});
    }
};

} // namespace

TEST_P(ReferenciamentoEmBanco, BuscaDoLancamentoDaPessoa) {
    const QString chave(44, QLatin1Char('3'));
    lancamento(QStringLiteral("500"), 3, QStringLiteral("55"), chave, QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
    lancamento(QStringLiteral("501"), 3, QStringLiteral("55"), chave.left(43), QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
    lancamento(QStringLiteral("502"), 3, QStringLiteral("55"), chave, QDateTime(QDate(2024, 5, 10), QTime(9, 0)),
               QStringLiteral("S"));
    db::Conexao& c = modulo().conexao();
    const auto achados = buscarLancamentosReferenciaveis(c, 3, QStringLiteral("500"));
    ASSERT_EQ(achados.size(), 1);
    const auto l = std::optional(achados.first());
    EXPECT_EQ(l->modelo, QStringLiteral("55"));
    EXPECT_EQ(l->chave, chave);
    EXPECT_EQ(l->valor, Currency::deDouble(102.5));
    EXPECT_EQ(l->cnpjCpf, QStringLiteral("98765432000198"));
    EXPECT_EQ(l->ie, QStringLiteral("86543210"));
    EXPECT_EQ(l->tipoEmissao, QStringLiteral("Própria"));
    EXPECT_EQ(l->tipoEmitente, 1);
    EXPECT_EQ(l->tipoOperacao, 1);
    const QStringList linha = linhaDoLancamento(*l, 1, QString());
    EXPECT_EQ(linha.at(ColEmissao), QStringLiteral("2405"));
    EXPECT_EQ(linha.at(ColIBGE), QStringLiteral("33"));
    EXPECT_EQ(linha.at(ColValor), QStringLiteral("102,50"));
    // Another person's launch, a cancelled one, and a number typed with
    // other characters (bound, never joined) find nothing.
    EXPECT_TRUE(buscarLancamentosReferenciaveis(c, 2, QStringLiteral("500")).isEmpty());
    EXPECT_TRUE(buscarLancamentosReferenciaveis(c, 3, QStringLiteral("502")).isEmpty());
    EXPECT_TRUE(buscarLancamentosReferenciaveis(c, 3, QStringLiteral("5'0 0")).isEmpty());
    EXPECT_TRUE(chaveNaBase(c, chave));
    EXPECT_FALSE(chaveNaBase(c, QString(44, QLatin1Char('9'))));
}

// Another program's marks, in any case: a launch 'N' is referenced, one 's'
// (cancelled) is not, nor one whose every item is cancelled in it.
TEST_P(ReferenciamentoEmBanco, MarcasDeCanceladoDeOutroPrograma) {
    const QString chave(44, QLatin1Char('3'));
    const QDateTime emissao(QDate(2024, 5, 10), QTime(9, 0));
    lancamento(QStringLiteral("600"), 3, QStringLiteral("55"), chave, emissao, QStringLiteral("n"));
    lancamento(QStringLiteral("601"), 3, QStringLiteral("55"), chave, emissao, QStringLiteral("s"));
    lancamento(QStringLiteral("602"), 3, QStringLiteral("55"), chave, emissao);
    executar(QStringLiteral("update IteLcto set dsCancelado = 'S' where dsLancamento = '602'"));
    db::Conexao& c = modulo().conexao();
    EXPECT_EQ(buscarLancamentosReferenciaveis(c, 3, QStringLiteral("600")).size(), 1);
    EXPECT_TRUE(buscarLancamentosReferenciaveis(c, 3, QStringLiteral("601")).isEmpty());
    EXPECT_TRUE(buscarLancamentosReferenciaveis(c, 3, QStringLiteral("602")).isEmpty());
}

// The launch's state written in small letters by another program: the
// reference's state code is the state's (RJ is 33), not 0.
TEST_P(ReferenciamentoEmBanco, EstadoDoLancamentoDeOutroPrograma) {
    lancamento(QStringLiteral("700"), 3, QStringLiteral("2D"), QString(), QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
    executar(QStringLiteral("update Lancto set dsUf = 'rj' where dsLancamento = '700'"));
    const auto achados = buscarLancamentosReferenciaveis(modulo().conexao(), 3, QStringLiteral("700"));
    ASSERT_EQ(achados.size(), 1);
    EXPECT_EQ(linhaDoLancamento(achados.first(), 1, QString()).at(ColIBGE), QStringLiteral("33"));
}

TEST_P(ReferenciamentoEmBanco, FormularioRecusaDuplicadoEChaveIncompativel) {
    QTemporaryDir pasta;
    TelaDeTeste tela(pasta.path());
    const QString chave(44, QLatin1Char('3'));
    lancamento(QStringLiteral("500"), 3, QStringLiteral("55"), chave, QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
    lancamento(QStringLiteral("501"), 3, QStringLiteral("55"), chave.left(43), QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
    TFormReferenciamento f(tela.tela.get());
    f.edtDestinatario->setText(QStringLiteral("3"));
    EXPECT_TRUE(f.referenciarNotaDevolucao(QStringLiteral("500")));
    // Twice in the grid before any confirmation: refused.
    EXPECT_FALSE(f.referenciarNotaDevolucao(QStringLiteral("500")));
    EXPECT_EQ(tela.roteiro.mostradas().back().texto, QStringLiteral("Número do lançamento encontra-se referenciado!"));
    EXPECT_FALSE(f.referenciarNotaDevolucao(QStringLiteral("501")));
    EXPECT_EQ(tela.roteiro.mostradas().back().texto,
              QStringLiteral("Chave de acesso inconpatível com o modelo (55) desta nota fiscal. Melhor referenciar "
                             "digitando as informações (aba ao lado)."));
    EXPECT_FALSE(f.referenciarNotaDevolucao(QStringLiteral("777")));
    EXPECT_EQ(tela.roteiro.mostradas().back().texto, QStringLiteral("Lançamento não encontrado para este destinatário!"));
    // A typed key of the same document is the same reference.
    f.cbbTipo->setCurrentIndex(0);
    f.edtChaveAcesso->setText(chave);
    f.adicionarDocumentoDigitado(0);
    EXPECT_EQ(tela.roteiro.mostradas().back().texto, QStringLiteral("Número do lançamento encontra-se referenciado!"));
    // A paper note still showing "AAMM" fails the required check.
    f.cbbTipo->setCurrentIndex(2);
    f.edtNumeroNota->setText(QStringLiteral("4711"));
    f.edtSerie->setText(QStringLiteral("1"));
    f.cbbUF->setCurrentIndex(f.cbbUF->findText(QStringLiteral("SP")));
    EXPECT_EQ(f.edtCodigoMunicipio->text(), QStringLiteral("35"));
    f.cbbModelo->setCurrentIndex(f.cbbModelo->findText(QStringLiteral("01")));
    f.edtCNPJ->setText(QStringLiteral("52998224725"));
    f.adicionarDocumentoDigitado(2);
    EXPECT_EQ(tela.roteiro.mostradas().back().texto, QStringLiteral("Um ou mais campos obrigatórios, não foi preenchido!"));
    f.EdtEmissao->setText(QStringLiteral("2403"));
    f.adicionarDocumentoDigitado(2);
    EXPECT_EQ(tela.roteiro.mostradas().back().texto, QStringLiteral("Lançamento adicionado para referenciamento com sucesso!"));
    ASSERT_EQ(f.linhasDaGrade().size(), 2);
    EXPECT_EQ(f.linhasDaGrade().at(1).at(ColTipoEmissao), QStringLiteral("Própria"));
    EXPECT_EQ(f.EdtEmissao->text(), QStringLiteral("AAMM"));

    // F2: the list holds the two rows, in grid order.
    f.gravarReferenciamentos();
    ASSERT_TRUE(tela->listaDeReferenciamento);
    ASSERT_EQ(tela->listaDeReferenciamento->Count(), 2);
    EXPECT_EQ(tela->listaDeReferenciamento->Items(0)->_numero, QStringLiteral("500"));
    EXPECT_EQ(tela->listaDeReferenciamento->Items(0)->_CNPJ, QStringLiteral("98765432000198"));
    EXPECT_EQ(tela->listaDeReferenciamento->Items(1)->_CPF, QStringLiteral("52998224725"));
    EXPECT_EQ(tela->listaDeReferenciamento->Items(1)->_cUF, 35);
    EXPECT_FALSE(f.referenciarNotaDevolucao(QStringLiteral("500")));

    // Deleting the first row moves the second up (its number kept).
    tela.responder = [](const ui::Mensagem& m) {
        return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao;
    };
    f.excluirLinha(0);
    ASSERT_EQ(f.linhasDaGrade().size(), 1);
    EXPECT_EQ(f.linhasDaGrade().at(0).at(ColItem), QStringLiteral("002"));
    EXPECT_EQ(f.StringGrid1->rowCount(), 2);
}

// One person with two documents of one number and two statuses: the NFC-e
// of a sale (E, model 65) and an NF-e of another nature (G, a customer's
// return, model 55) keep numberings of their own. The launch typed is no one
// document; the operator says which (latest first), the reference carries
// that one's key and model, and refusing every one references none.
TEST_P(ReferenciamentoEmBanco, DoisDocumentosDoMesmoNumeroOOperadorEscolhe) {
    const QString nfce(44, QLatin1Char('5')), nfe(44, QLatin1Char('6'));
    const struct {
        const char* nome;
        const QString* escolhida;   // null: none
        const char* modelo;
    } casos[] = {
        {"a NFC-e, a mais antiga", &nfce, "65"},
        {"a NF-e, a mais recente", &nfe, "55"},
        {"nenhum escolhido", nullptr, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        executar(QStringLiteral("delete from IteLcto"));
        executar(QStringLiteral("delete from Lancto"));
        lancamento(QStringLiteral("500"), 3, QStringLiteral("65"), nfce, QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
        lancamento(QStringLiteral("500"), 3, QStringLiteral("55"), nfe, QDateTime(QDate(2024, 5, 12), QTime(9, 0)),
                   QString(), QStringLiteral("G"));
        QTemporaryDir pasta;
        TelaDeTeste tela(pasta.path());
        QStringList perguntas;
        tela.responder = [&](const ui::Mensagem& m) {
            if (m.botoes != ui::Botoes::SimNao) return m.padrao;
            perguntas << m.texto;
            return c.escolhida && m.texto.contains(*c.escolhida) ? ui::Resposta::Sim : ui::Resposta::Nao;
        };
        TFormReferenciamento f(tela.tela.get());
        f.edtDestinatario->setText(QStringLiteral("3"));
        EXPECT_EQ(f.referenciarNotaDevolucao(QStringLiteral("500")), c.escolhida != nullptr);
        ASSERT_FALSE(perguntas.isEmpty()) << "um documento foi tomado sem pergunta";
        EXPECT_EQ(perguntas.size(), c.escolhida == &nfe ? 1 : 2);
        EXPECT_TRUE(perguntas.first().contains(nfe)) << perguntas.first().toStdString();
        EXPECT_TRUE(perguntas.first().startsWith(QStringLiteral("Há 2 documentos de número 500 deste destinatário.")))
            << perguntas.first().toStdString();
        if (c.escolhida) {
            ASSERT_EQ(f.linhasDaGrade().size(), 1);
            EXPECT_EQ(f.linhasDaGrade().at(0).at(ColChave), *c.escolhida);
            EXPECT_EQ(f.linhasDaGrade().at(0).at(ColModelo), QString::fromLatin1(c.modelo));
        } else {
            EXPECT_TRUE(f.linhasDaGrade().isEmpty());
            EXPECT_EQ(tela.roteiro.mostradas().back().texto,
                      QStringLiteral("Nenhum documento de número 500 foi referenciado."));
        }
    }
}

// A key or a coupon number pasted into its field (the keys filter only what
// is typed): the key as a DANFE prints it, grouped by blanks and cut by the
// field at 44 characters, or with a letter, is no key; a coupon with a blank
// or a letter is no coupon. Refused with the form's message, nothing in the
// grid; the same pasted as digits goes in.
TEST_P(ReferenciamentoEmBanco, ChaveOuCupomColadoForaDosDigitosRecusado) {
    QTemporaryDir pasta;
    TelaDeTeste tela(pasta.path());
    TFormReferenciamento f(tela.tela.get());
    f.show();
    QApplication::setActiveWindow(&f);
    const QString recusa = QStringLiteral("Um ou mais campos obrigatórios, não foi preenchido!");
    const QString aceito = QStringLiteral("Lançamento adicionado para referenciamento com sucesso!");
    const struct {
        int tipo;
        const char* colado;
        bool entra;
    } casos[] = {
        {0, "2824 0112 3456 7800 0195 5500 1000 0001 2310 0000 1239", false},
        {0, "282401123456780001955500100000123100000123A9", false},
        {0, "28240112345678000195550010000012310000012349", true},
        {1, "1234 567", false},
        {1, "12A45678", false},
        {1, "12345678", true},
    };
    int linhas = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.colado);
        QTest::keyClick(&f, Qt::Key_F6);
        f.cbbTipo->setCurrentIndex(c.tipo);
        QLineEdit* campo = c.tipo == 0 ? f.edtChaveAcesso : f.edtCupomFiscal;
        campo->clear();
        campo->setFocus();
        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.colado));
        QTest::keyClick(campo, Qt::Key_V, Qt::ControlModifier);
        ASSERT_FALSE(campo->text().isEmpty()) << "nada colado";
        QTest::keyClick(&f, Qt::Key_F8);
        ASSERT_FALSE(tela.roteiro.mostradas().empty());
        EXPECT_EQ(tela.roteiro.mostradas().back().texto, c.entra ? aceito : recusa) << campo->text().toStdString();
        if (c.entra) ++linhas;
        EXPECT_EQ(f.linhasDaGrade().size(), linhas);
    }
}

// The paper note's CPF or CNPJ pasted as it is printed ("529.982.247-25",
// "11.222.333/0001-81", cut by the field at 14 characters) is no document:
// refused, nothing in the grid. Eleven or fourteen digits go in, as a CPF or
// a CNPJ; twelve or thirteen are neither.
TEST_P(ReferenciamentoEmBanco, DocumentoDaNotaDePapelColadoComPontuacaoRecusado) {
    QTemporaryDir pasta;
    TelaDeTeste tela(pasta.path());
    TFormReferenciamento f(tela.tela.get());
    f.show();
    QApplication::setActiveWindow(&f);
    const QString recusa = QStringLiteral("Um ou mais campos obrigatórios, não foi preenchido!");
    const QString aceito = QStringLiteral("Lançamento adicionado para referenciamento com sucesso!");
    const struct {
        const char* numero;
        const char* colado;
        bool entra;
    } casos[] = {
        {"4711", "529.982.247-25", false},
        {"4712", "11.222.333/0001-81", false},
        {"4713", "529982247250", false},
        {"4714", "52998224725", true},
        {"4715", "11222333000181", true},
        {"47 16", "11222333000181", false},
    };
    int linhas = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.colado);
        QTest::keyClick(&f, Qt::Key_F6);
        f.cbbTipo->setCurrentIndex(2);
        f.cbbUF->setCurrentIndex(f.cbbUF->findText(QStringLiteral("SP")));
        f.cbbModelo->setCurrentIndex(f.cbbModelo->findText(QStringLiteral("01")));
        f.edtSerie->setText(QStringLiteral("1"));
        f.EdtEmissao->setText(QStringLiteral("2403"));
        for (auto [campo, texto] : {std::pair{f.edtNumeroNota, c.numero}, std::pair{f.edtCNPJ, c.colado}}) {
            campo->clear();
            campo->setFocus();
            QGuiApplication::clipboard()->setText(QString::fromLatin1(texto));
            QTest::keyClick(campo, Qt::Key_V, Qt::ControlModifier);
        }
        ASSERT_FALSE(f.edtCNPJ->text().isEmpty()) << "nada colado";
        QTest::keyClick(&f, Qt::Key_F8);
        ASSERT_FALSE(tela.roteiro.mostradas().empty());
        EXPECT_EQ(tela.roteiro.mostradas().back().texto, c.entra ? aceito : recusa) << f.edtCNPJ->text().toStdString();
        if (c.entra) ++linhas;
        EXPECT_EQ(f.linhasDaGrade().size(), linhas);
    }
}

TEST_P(ReferenciamentoEmBanco, ComplementarNaoAceitaSegundaReferencia) {
    QTemporaryDir pasta;
    TelaDeTeste tela(pasta.path());
    const QString chave(44, QLatin1Char('3'));
    lancamento(QStringLiteral("500"), 3, QStringLiteral("55"), chave, QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
    lancamento(QStringLiteral("503"), 3, QStringLiteral("55"), chave, QDateTime(QDate(2024, 5, 11), QTime(9, 0)));
    FrmDestinatario = new TFrmDestinatario(tela.tela.get());
    FrmDestinatario->CbxNatureza->setCurrentIndex(8);
    {
        TFormReferenciamento f(tela.tela.get());
        f.edtDestinatario->setText(QStringLiteral("3"));
        EXPECT_TRUE(f.podeAdicionarReferencia());
        EXPECT_TRUE(f.referenciarNotaDevolucao(QStringLiteral("500")));
        EXPECT_FALSE(f.BtnAdicionar->isEnabled());
        EXPECT_FALSE(f.EdtLancto->isEnabled());
        // F8 of a typed key: the grid's document already counts.
        EXPECT_FALSE(f.podeAdicionarReferencia());
        EXPECT_EQ(tela.roteiro.mostradas().back().texto,
                  QStringLiteral("Nota complementar só poderá haver um referenciamento!"));
        f.gravarReferenciamentos();
    }
    TFormReferenciamento outra(tela.tela.get());
    EXPECT_FALSE(outra.podeAdicionarReferencia());
    liberarFrmDestinatario();
}

// The database out of reach (the till's connection closed) while a
// reference is being made: leaving the key field (which looks the key up)
// and the search button tell why they could not, throw nothing out of the
// key or the click (it went through Qt's event loop) and keep what was
// typed; the key can still be added, as when it is not found.
TEST_P(ReferenciamentoEmBanco, BancoForaDoArAoConferirEBuscarDito) {
    QTemporaryDir pasta;
    TelaDeTeste tela(pasta.path());
    const QString chave(44, QLatin1Char('3'));
    lancamento(QStringLiteral("500"), 3, QStringLiteral("55"), chave, QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
    TFormReferenciamento f(tela.tela.get());
    f.show();
    QApplication::setActiveWindow(&f);
    modulo().conexao().fechar();

    QTest::keyClick(&f, Qt::Key_F6);
    f.cbbTipo->setCurrentIndex(0);
    f.edtChaveAcesso->setFocus();
    QTest::keyClicks(f.edtChaveAcesso, QString(44, QLatin1Char('4')));
    tela.roteiro.roteiro().mostradas.clear();
    EXPECT_NO_THROW(QTest::keyClick(f.edtChaveAcesso, Qt::Key_Tab));
    ASSERT_EQ(tela.roteiro.mostradas().size(), 1u);
    EXPECT_TRUE(tela.roteiro.mostradas().back().texto.startsWith(
        QStringLiteral("Não foi possível conferir a chave de acesso na base. Motivo: ")))
        << tela.roteiro.mostradas().back().texto.toStdString();
    EXPECT_EQ(f.edtChaveAcesso->text(), QString(44, QLatin1Char('4')));

    QTest::keyClick(&f, Qt::Key_F5);
    f.edtDestinatario->setText(QStringLiteral("3"));
    f.EdtLancto->setText(QStringLiteral("500"));
    tela.roteiro.roteiro().mostradas.clear();
    EXPECT_NO_THROW(f.BtnAdicionar->click());
    ASSERT_EQ(tela.roteiro.mostradas().size(), 1u);
    EXPECT_TRUE(tela.roteiro.mostradas().back().texto.startsWith(
        QStringLiteral("Não foi possível buscar o lançamento. Motivo: ")))
        << tela.roteiro.mostradas().back().texto.toStdString();
    EXPECT_EQ(f.EdtLancto->text(), QStringLiteral("500"));
    EXPECT_TRUE(f.linhasDaGrade().isEmpty());

    modulo().conexao().abrir();
    f.BtnAdicionar->click();
    EXPECT_EQ(tela.roteiro.mostradas().back().texto, QStringLiteral("Lançamento adicionado para referenciamento com sucesso!"));
    EXPECT_EQ(f.linhasDaGrade().size(), 1);
}

// The document of a launch found in the base as another program stored it:
// with its mask, with blanks between or around the groups. The reference's
// record takes the digits, a CPF by its eleven and a CNPJ by its fourteen
// (the mask made a CPF of 14 characters a «CNPJ» «529.982.247-25», and a
// CNPJ of 18 went on with its dots and slash); the state registration the
// same way, «ISENTO» as it stands.
TEST_P(ReferenciamentoEmBanco, DocumentoDoLancamentoGravadoComMascaraViraDigitos) {
    const struct {
        int pessoa;
        const char* documento;
        const char* ie;
        const char* cpf;
        const char* cnpj;
        const char* ieNaNota;
    } casos[] = {
        {2, "529.982.247-25", "", "52998224725", "", ""},
        {2, "529 982 247 25", " 123.456.789 ", "52998224725", "", "123456789"},
        {2, "52998224725", "", "52998224725", "", ""},
        {3, "98.765.432/0001-98", "86.543.210", "", "98765432000198", "86543210"},
        {3, " 98765432000198 ", "ISENTO", "", "98765432000198", "ISENTO"},
    };
    const QString chave(44, QLatin1Char('3'));
    int n = 600;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.documento);
        if (c.pessoa == 2)
            executar(QStringLiteral("update P_Fisica set dsCPF = :d, dsInscricaoEstadual = :ie where cdPessoa = 2"),
                     {{"d", QString::fromLatin1(c.documento)}, {"ie", QString::fromLatin1(c.ie)}});
        else
            executar(QStringLiteral("update P_Juridica set CGC = :d, dsInscricaoEstadual = :ie where cdPessoa = 3"),
                     {{"d", QString::fromLatin1(c.documento)}, {"ie", QString::fromLatin1(c.ie)}});
        const QString numero = QString::number(++n);
        lancamento(numero, c.pessoa, QStringLiteral("55"), chave, QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
        const auto achados = buscarLancamentosReferenciaveis(modulo().conexao(), c.pessoa, numero);
        ASSERT_EQ(achados.size(), 1);
        const auto nota = notaDaLinha(linhaDoLancamento(achados.first(), 1, QString()));
        EXPECT_EQ(nota->_CPF, QString::fromLatin1(c.cpf));
        EXPECT_EQ(nota->_CNPJ, QString::fromLatin1(c.cnpj));
        EXPECT_EQ(nota->_IE, QString::fromLatin1(c.ieNaNota));
    }
}

INSTANCIAR_EM_CADA_BANCO(ReferenciamentoEmBanco);

} // namespace arquivo_ReferenciamentoTest
