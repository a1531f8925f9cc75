// The duplicatas of a store-credit sale and the register reports' page
// header, written as PDFs and read back with poppler-utils, on SQLite and on
// PostgreSQL, through the routine the sale screen calls.

#include <gtest/gtest.h>

#include "core/Funcoes.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "core/FuncoesConsulta.h"
#include "platform/db/Query.h"
#include "platform/report/Saida.h"
#include "platform/ui/Mensagem.h"
#include "printing/RelDuplicatas.h"
#include "printing/RelModelo.h"
#include "tests/fixtures/FerramentasPdf.h"
#include "tests/fixtures/ModuloDeTeste.h"

#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_RelDuplicatasTest {

namespace {

QString u(const char* texto) { return QString::fromUtf8(texto); }

class RelDuplicatas : public TesteEmModulo {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }
    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        saida = std::make_unique<rel::SaidaEmPdf>(pasta.path());
        anteriorSaida = rel::definirSaida(saida.get());
        relatorio = std::make_unique<TRelatorioDuplicatasA4>(modulo().conexao());
        anteriorRelatorio = definirRelatorioDuplicatas(relatorio.get());
    }
    void TearDown() override {
        if (relatorio) {
            definirRelatorioDuplicatas(anteriorRelatorio);
            rel::definirSaida(anteriorSaida);
        }
        TesteEmModulo::TearDown();
    }

    struct Parcela {
        const char* valor;
        const char* amortizado;
        bool paga;
        const char* obs;
    };
    // A store-credit sale "F" of the person with its instalments, due a month apart.
    void venda(const QString& numero, int pessoa, const char* total, const QList<Parcela>& parcelas) {
        executar(u("insert into Lancto (dsLancamento, cdPessoa, dsStatus, vlValor, vlDesconto, vlAcrescimo, nrParcelas) "
                   "values (:l, :p, 'F', :v, 2, 1, :n)"),
                 {{"l", numero}, {"p", pessoa}, {"v", QString::fromLatin1(total).toDouble()},
                  {"n", static_cast<int>(parcelas.size())}});
        for (int i = 0; i < parcelas.size(); ++i) {
            const Parcela& p = parcelas[i];
            executar(u("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, nrParcelas, vlValor, "
                       "dtVencimento, vlAmortizado, vlAcrescimo, vlDesconto, dsObservacao) values "
                       "(:l, :p, 'F', :d, :n, :v, :venc, :a, 0, 0, :o)"),
                     {{"l", numero},
                      {"p", pessoa},
                      {"d", QStringLiteral("%1-%2/%3").arg(numero).arg(i + 1).arg(parcelas.size())},
                      {"n", i + 1},
                      {"v", QString::fromLatin1(p.valor).toDouble()},
                      {"venc", QDate(2026, 2 + i, 10)},
                      {"a", QString::fromLatin1(p.amortizado).toDouble()},
                      {"o", QString::fromUtf8(p.obs)}});
            if (p.paga)
                executar(u("update Parcela set dtPagamento = :pg where dsLancamento = :l and nrParcelas = :n"),
                         {{"pg", QDate(2026, 1, 20)}, {"l", numero}, {"n", i + 1}});
        }
    }
    QString texto(int i = 0) {
        QString erro;
        // In reading order: the bill's columns sit too close for the layout mode.
        const QString t = pdf::texto(saida->arquivos.value(i), false, &erro);
        EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
        return t;
    }
    int paginas(int i = 0) {
        QString erro;
        const pdf::Info info = pdf::info(saida->arquivos.value(i), &erro);
        EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
        return info.paginas;
    }

    QTemporaryDir pasta;
    std::unique_ptr<rel::SaidaEmPdf> saida;
    rel::Saida* anteriorSaida = nullptr;
    std::unique_ptr<TRelatorioDuplicatasA4> relatorio;
    IRelatorioDuplicatas* anteriorRelatorio = nullptr;
    ui::RoteiroAtivo roteiro;
};

// MARIA (person 2) bought 300,00 in three instalments: one paid, one partly.
TEST_P(RelDuplicatas, TresParcelasDeUmaPessoaFisica) {
    venda(u("000123"), 2, "1235.50",
          {{"100", "0", false, "PRIMEIRA"}, {"100", "0", true, ""}, {"1234.5", "0", false, ""}, {"100", "40", false, ""}});
    mostrarRelatorioDuplicatas(2, u("000123"), u("F"));
    ASSERT_EQ(saida->arquivos.size(), 1) << (roteiro.mostradas().empty() ? "" : roteiro.mostradas().front().texto.toStdString());
    EXPECT_EQ(saida->modos, QStringList{u("visualizar")});
    EXPECT_EQ(paginas(), 1);
    QString erro;
    const pdf::Info info = pdf::info(saida->arquivos.first(), &erro);
    EXPECT_NEAR(info.tamanhoMm.width(), 215.9, 0.5);    // Letter
    EXPECT_NEAR(info.tamanhoMm.height(), 279.4, 0.5);

    const QString t = texto();
    const QStringList palavras = pdf::palavras(t);
    // Three bills: each with the invoice's total and number.
    EXPECT_EQ(t.count(u("Fatura R$")), 3);
    EXPECT_EQ(palavras.count(u("Vencimento")), 3);
    EXPECT_EQ(t.count(u("Nº Ordem")), 3);
    EXPECT_EQ(t.count(u("Duplicata R$")), 3);
    EXPECT_EQ(t.count(u("1234,50")), 4);   // the total (1235,50 - 2 + 1) and the third instalment
    EXPECT_EQ(t.count(u("000123-1/4")), 1);
    EXPECT_EQ(t.count(u("000123-2/4")), 0);   // paid: absent
    EXPECT_EQ(t.count(u("000123-3/4")), 1);
    EXPECT_EQ(t.count(u("000123-4/4")), 1);
    for (const char* frase : {"Fatura R$ 1234,50", "Número 000123", "Duplicata R$ 100,00", "Duplicata R$ 60,00",
                              "Vencimento 10/02/2026", "Vencimento 10/04/2026", "Vencimento 10/05/2026",
                              "Nome do Sacado: MARIA DA SILVA", "CPF/CNPJ: 52998224725", "RG/IE: 12345678-9",
                              "Endereço: RUA DAS FLORES, 200", "Bairro: VILA MARIANA", "Município: SAO PAULO",
                              "Obs PRIMEIRA", "Assinatura do Sacado", "Informações do Sacado"})
        EXPECT_TRUE(pdf::temFrase(t, u(frase))) << frase << "\n" << t.toStdString();
    // The amounts in words, the partly paid one at its open amount.
    for (const std::int64_t centavos : {6000, 123450, 10000}) {
        const QString extenso = valorPorExtenso(Currency::deBruto(centavos * 100));
        EXPECT_TRUE(pdf::temFrase(t, extenso)) << extenso.toStdString() << "\n" << t.toStdString();
    }
    EXPECT_FALSE(pdf::temFrase(t, valorPorExtenso(Currency::deBruto(40 * Currency::ESCALA))));
    // The moment of printing, not the date of the sale.
    EXPECT_EQ(t.count(QDate::currentDate().toString(u("dd/MM/yyyy"))), 6);
}

// A sale and its instalment written by another program with a part left
// NULL (surcharge, discount, amortised): a NULL part counts as zero, as the
// settlement reads it. The bill shows the instalment's open amount, in
// figures and in words, and the invoice's total, never an empty amount or
// "zero reais".
TEST_P(RelDuplicatas, ParteNulaContaComoZeroNaDuplicataENaFatura) {
    const struct {
        const char* coluna;
        const char* numero;
        const char* fatura;   // the sale's 100 - 2 + 1, with its NULL part as zero
    } casos[] = {{"vlAcrescimo", "000401", "98,00"}, {"vlDesconto", "000402", "101,00"}, {"vlAmortizado", "000403", "99,00"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.coluna);
        saida->arquivos.clear();
        venda(u(c.numero), 2, "100", {{"100", "0", false, ""}});
        executar(u("update Parcela set %1 = NULL where dsLancamento = :l").arg(u(c.coluna)), {{"l", u(c.numero)}});
        if (QLatin1String(c.coluna) != QLatin1String("vlAmortizado"))
            executar(u("update Lancto set %1 = NULL where dsLancamento = :l").arg(u(c.coluna)), {{"l", u(c.numero)}});
        mostrarRelatorioDuplicatas(2, u(c.numero), u("F"));
        ASSERT_EQ(saida->arquivos.size(), 1);
        const QString t = texto();
        EXPECT_TRUE(pdf::temFrase(t, u("Duplicata R$ 100,00"))) << t.toStdString();
        EXPECT_TRUE(pdf::temFrase(t, u("Fatura R$ ") + u(c.fatura))) << t.toStdString();
        const QString extenso = valorPorExtenso(Currency::deBruto(100 * Currency::ESCALA));
        EXPECT_TRUE(pdf::temFrase(t, extenso)) << extenso.toStdString() << "\n" << t.toStdString();
    }
}

// Amounts another program left with three or four places: each bill's
// figure, its amount in words and the invoice's total at the cent, halves
// away from zero, a value just below a half never rounded twice; the same
// on both engines.
TEST_P(RelDuplicatas, EmpatesNaDuplicataNoExtensoENaFatura) {
    venda(u("000501"), 2, "141.0095", {{"40.005", "0", false, ""}, {"100.0045", "0", false, ""}, {"1", "0.995", false, ""}});
    mostrarRelatorioDuplicatas(2, u("000501"), u("F"));
    ASSERT_EQ(saida->arquivos.size(), 1);
    const QString t = texto();
    for (const char* frase : {"Fatura R$ 140,01", "Duplicata R$ 40,01", "Duplicata R$ 100,00", "Duplicata R$ 0,01"})
        EXPECT_TRUE(pdf::temFrase(t, u(frase))) << frase << "\n" << t.toStdString();
    for (const std::int64_t centavos : {4001, 10000, 1}) {
        const QString extenso = valorPorExtenso(Currency::deBruto(centavos * 100));
        EXPECT_TRUE(pdf::temFrase(t, extenso)) << extenso.toStdString() << "\n" << t.toStdString();
    }
    EXPECT_FALSE(pdf::temFrase(t, u("Duplicata R$ 100,01")));
}

// A company shows its CNPJ and state registration; five bills take two pages.
TEST_P(RelDuplicatas, CincoParcelasDeUmaEmpresaEmDuasPaginas) {
    venda(u("000200"), 3, "500", {{"100", "0", false, ""}, {"100", "0", false, ""}, {"100", "0", false, ""},
                                  {"100", "0", false, ""}, {"100", "0", false, ""}});
    mostrarRelatorioDuplicatas(3, u("000200"), u("F"));
    ASSERT_EQ(saida->arquivos.size(), 1);
    EXPECT_EQ(paginas(), 2);
    const QStringList paginasTexto = texto().split(QChar(u'\f'));
    EXPECT_EQ(paginasTexto.value(0).count(u("Nº Ordem")), 4);
    EXPECT_EQ(paginasTexto.value(1).count(u("Nº Ordem")), 1);
    const QString t = texto();
    EXPECT_TRUE(pdf::temFrase(t, u("CPF/CNPJ: 98765432000198")));
    EXPECT_TRUE(pdf::temFrase(t, u("RG/IE: 86543210")));
    EXPECT_TRUE(pdf::temFrase(t, u("Nome do Sacado: MERCADINHO BOM PRECO LTDA")));
}

// No open instalment: nothing is shown; a person the debtor query does not
// find (not a customer nor a user: the supplier) prints with the debtor's
// fields empty.
TEST_P(RelDuplicatas, SemParcelaAbertaNadaEDevedorNaoEncontrado) {
    venda(u("000300"), 2, "100", {{"100", "0", true, ""}});
    mostrarRelatorioDuplicatas(2, u("000300"), u("F"));
    EXPECT_TRUE(saida->arquivos.isEmpty());
    EXPECT_TRUE(roteiro.mostradas().empty());

    venda(u("000301"), 7, "100", {{"100", "0", false, ""}});
    mostrarRelatorioDuplicatas(7, u("000301"), u("F"));
    ASSERT_EQ(saida->arquivos.size(), 1);
    const QString t = texto();
    EXPECT_TRUE(pdf::temFrase(t, u("Duplicata R$ 100,00")));
    EXPECT_FALSE(t.contains(u("DISTRIBUIDORA")));
    EXPECT_FALSE(t.contains(u("45678901000175")));
}

// The debtor's address rows as another program may leave them: none, two,
// an empty one before the filled one. The bill names the debtor and the
// document whatever the rows, with one address by the rule of every printed
// order (a filled street first, then the first by street, number ...).
TEST_P(RelDuplicatas, DevedorSemEnderecoOuComDoisTemNomeEUmEndereco) {
    struct Endereco {
        const char* logradouro;
        const char* numero;
        const char* bairro;
    };
    const struct {
        const char* caso;
        QList<Endereco> enderecos;   // PAULA's rows, in the order written
        const char* endereco;        // the street as printed
        const char* bairro;
    } casos[] = {
        {"sem linha de endereço", {}, "", ""},
        {"dois endereços", {{"RUA DOS PASSAROS", "80", "VILA MARIANA"}, {"ALAMEDA SANTOS", "5", "JARDINS"}},
         "ALAMEDA SANTOS, 5", "JARDINS"},
        {"um vazio antes do preenchido", {{nullptr, nullptr, nullptr}, {"RUA DOS PASSAROS", "80", "VILA MARIANA"}},
         "RUA DOS PASSAROS, 80", "VILA MARIANA"},
        {"sem número", {{"RUA DOS PASSAROS", nullptr, "VILA MARIANA"}}, "RUA DOS PASSAROS", "VILA MARIANA"},
    };
    const auto texto_ = [](const char* t) {
        return t ? QVariant(QString::fromLatin1(t)) : QVariant(QMetaType(QMetaType::QString));
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        saida->arquivos.clear();
        executar(QStringLiteral("delete from Endereco where cdPessoa = 8"));
        for (const Endereco& e : c.enderecos)
            executar(QStringLiteral("insert into Endereco (cdPessoa, nmLogradouro, nrNumero, dsBairro, dsCidade, dsUF) "
                                    "values (8, :l, :n, :b, 'SAO PAULO', 'SP')"),
                     {{"l", texto_(e.logradouro)}, {"n", texto_(e.numero)}, {"b", texto_(e.bairro)}});
        const QString numero = QStringLiteral("00031%1").arg(n++);
        venda(numero, 8, "100", {{"100", "0", false, ""}});
        mostrarRelatorioDuplicatas(8, numero, u("F"));
        ASSERT_EQ(saida->arquivos.size(), 1);
        const QString t = texto();
        // The values in reading order, each on its own line after the labels.
        const QStringList linhas = t.split(QLatin1Char('\n'));
        EXPECT_EQ(t.count(u("Nº Ordem")), 1) << t.toStdString();
        EXPECT_TRUE(pdf::temFrase(t, u("Duplicata R$ 100,00"))) << t.toStdString();
        for (const char* valor : {"PAULA FIEL", "CPF/CNPJ: 71460238001", c.endereco, c.bairro})
            if (*valor) {
                EXPECT_TRUE(linhas.contains(u(valor))) << valor << "\n" << t.toStdString();
            }
        for (const char* outro : {"RUA DOS PASSAROS", "ALAMEDA SANTOS", "JARDINS", "VILA MARIANA"})
            if (!QString::fromLatin1(c.endereco).startsWith(QLatin1String(outro)) && QLatin1String(c.bairro) != QLatin1String(outro)) {
                EXPECT_FALSE(t.contains(u(outro))) << outro << "\n" << t.toStdString();
            }
    }
}

// A debtor with both a person row and a company row (another program's):
// the bill shows one document, by the kind rule of every printed name (a
// company only with the flag 'J', any case, blanks ignored).
TEST_P(RelDuplicatas, DevedorComAsDuasLinhasTemUmDocumentoPelaMarca) {
    executar(QStringLiteral("insert into P_Juridica (cdPessoa, CGC, nmRazao, dsInscricaoEstadual) "
                            "values (8, '11222333000181', 'PAULA FIEL ME', '445566')"));
    const struct {
        const char* caso;
        const char* existir;
        const char* documento;
        const char* outro;
    } casos[] = {
        {"física", "F", "71460238001", "11222333000181"},
        {"sem a marca", nullptr, "71460238001", "11222333000181"},
        {"empresa", "J", "11222333000181", "71460238001"},
        {"empresa em minúscula e com brancos", "j ", "11222333000181", "71460238001"},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        saida->arquivos.clear();
        executar(QStringLiteral("update Pessoa set Existir = :e where cdPessoa = 8"),
                 {{"e", c.existir ? QVariant(QString::fromLatin1(c.existir)) : QVariant(QMetaType(QMetaType::QString))}});
        const QString numero = QStringLiteral("00032%1").arg(n++);
        venda(numero, 8, "100", {{"100", "0", false, ""}});
        mostrarRelatorioDuplicatas(8, numero, u("F"));
        ASSERT_EQ(saida->arquivos.size(), 1);
        const QString t = texto();
        EXPECT_TRUE(t.contains(u("CPF/CNPJ: ") + QString::fromLatin1(c.documento))) << t.toStdString();
        EXPECT_FALSE(t.contains(QString::fromLatin1(c.outro))) << t.toStdString();
    }
    // A company without its company row is still the debtor, by the row it has.
    executar(QStringLiteral("delete from P_Juridica where cdPessoa = 8"));
    executar(QStringLiteral("update Pessoa set Existir = 'J' where cdPessoa = 8"));
    saida->arquivos.clear();
    venda(u("000329"), 8, "100", {{"100", "0", false, ""}});
    mostrarRelatorioDuplicatas(8, u("000329"), u("F"));
    ASSERT_EQ(saida->arquivos.size(), 1);
    const QString t = texto();
    EXPECT_TRUE(t.contains(u("PAULA FIEL"))) << t.toStdString();
    EXPECT_TRUE(t.contains(u("CPF/CNPJ: 71460238001"))) << t.toStdString();
}

// The debtor's role as another program may write it (lower case, a blank
// after it), or a customer without its customer row: a customer or a user
// is the debtor, as every other reader of the role compares it; the bill
// names the debtor and the document.
TEST_P(RelDuplicatas, DevedorComOPapelEmOutraCaixaTemNomeEDocumento) {
    const struct {
        const char* caso;
        const char* papel;
        bool semLinhaDeCliente;
    } casos[] = {
        {"c", "c", false}, {"C e branco", "C ", false}, {"u", "u", false}, {"U e branco", "U ", false},
        {"cliente sem linha em Cliente", "C", true},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        saida->arquivos.clear();
        executar(QStringLiteral("update Pessoa set Ser = :s where cdPessoa = 8"), {{"s", QString::fromLatin1(c.papel)}});
        if (c.semLinhaDeCliente) executar(QStringLiteral("delete from Cliente where cdPessoa = 8"));
        const QString numero = QStringLiteral("00034%1").arg(n++);
        venda(numero, 8, "100", {{"100", "0", false, ""}});
        mostrarRelatorioDuplicatas(8, numero, u("F"));
        ASSERT_EQ(saida->arquivos.size(), 1);
        const QString t = texto();
        EXPECT_TRUE(t.contains(u("PAULA FIEL"))) << t.toStdString();
        EXPECT_TRUE(t.contains(u("CPF/CNPJ: 71460238001"))) << t.toStdString();
    }
}

// The page header of the register reports: company, page, title, date.
TEST_P(RelDuplicatas, CabecalhoDoModeloEmCadaPagina) {
    TFrmMdRel modelo(modulo().conexao());
    modelo.definirTitulo(u("Simulação de Juros"));
    rel::Banda& det = modelo.QRMdRel.adicionarBanda(rel::TipoBanda::Detalhe, 300, u("Det"));
    det.campo(u("edtNome"), {0, 0, 300, 16}, u("nome"));
    modelo.QRMdRel.dados.campos = {u("nome")};
    for (int i = 0; i < 7; ++i) modelo.QRMdRel.dados.linhas << QVariantList{QStringLiteral("LINHA %1").arg(i)};
    rel::saidaRelatorio().visualizar(modelo.gerar());
    ASSERT_EQ(saida->arquivos.size(), 1);
    const int n = paginas();
    EXPECT_GE(n, 2);
    const QStringList paginasTexto = texto().split(QChar(u'\f'));
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const QString& p = paginasTexto.value(i);
        EXPECT_TRUE(pdf::temFrase(p, u("Página: %1").arg(i + 1))) << p.toStdString();
        EXPECT_TRUE(pdf::temFrase(p, u("Dulm - v 2.7 ->"))) << p.toStdString();
        EXPECT_TRUE(pdf::temFrase(p, u("Simulação de Juros"))) << p.toStdString();
        EXPECT_TRUE(p.contains(QDate::currentDate().toString(u("dd/MM/yyyy"))));
    }
    // The company of the demonstration store.
    db::Query q(modulo().conexao());
    q.setSQL(u("select nmEmpresa from Configuracao"));
    q.open();
    EXPECT_TRUE(pdf::temFrase(paginasTexto.value(0), q.campo(0).asString().trimmed()));
}

INSTANCIAR_EM_CADA_BANCO(RelDuplicatas);

}  // namespace

} // namespace arquivo_RelDuplicatasTest
