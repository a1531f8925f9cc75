#include <gtest/gtest.h>

#include "payment/ClassesPagamento.h"
#include "platform/db/Query.h"
#include "platform/fs/Pastas.h"
#include "platform/text/Windows1252.h"
#include "platform/ui/Mensagem.h"
#include "tests/fixtures/BancoDeTeste.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_TransacaoCartaoTest {

namespace {

Currency reais(const char* texto) { return *Currency::deTexto(QString::fromLatin1(texto)); }

QStringList valores(const TCartao& c) {
    QStringList r;
    for (const TParcela* p : c.parcelas) r << p->valor.formatar(4);
    return r;
}
QStringList descontos(const TCartao& c) {
    QStringList r;
    for (const TParcela* p : c.parcelas) r << p->desconto.formatar(4);
    return r;
}
QStringList lista(std::initializer_list<const char*> itens) {
    QStringList r;
    for (const char* i : itens) r << QString::fromLatin1(i);
    return r;
}

// --- receivables -------------------------------------------------------------------

struct CasoParcelasCartao {
    const char* nome;
    const char* cartao;
    const char* valor;
    double taxa;
    int n;
    QStringList valores;
    QStringList descontos;
};

class ParcelasDoCartao : public ::testing::TestWithParam<CasoParcelasCartao> {};

TEST_P(ParcelasDoCartao, ValoresETaxas) {
    const CasoParcelasCartao& c = GetParam();
    TCartao cartao;
    cartao.nomeCartaoSistema = QString::fromLatin1(c.cartao);
    cartao.valor = reais(c.valor);
    cartao.taxaAdiministracao = Currency::deExtended(c.taxa);
    cartao.gerarParcelas(c.n, QDate(2024, 4, 1));
    EXPECT_EQ(valores(cartao), c.valores);
    EXPECT_EQ(descontos(cartao), c.descontos);
    if (c.n > 0) {
        Currency soma;
        for (const TParcela* p : cartao.parcelas) soma += p->valor;
        EXPECT_EQ(soma, cartao.valor);
    }
}

const CasoParcelasCartao CASOS_CARTAO[] = {
    {"Comum", "VISA", "100", 2.0, 3, lista({"33,3400", "33,3300", "33,3300"}),
     lista({"0,6600", "0,6700", "0,6700"})},
    {"Banese", "BANESECARD", "100", 2.0, 3, lista({"33,3300", "33,3300", "33,3400"}),
     lista({"0,6700", "0,6700", "0,6600"})},
    {"BaneseCurto", "BANESE", "10", 0.0, 3, lista({"3,3300", "3,3300", "3,3400"}), lista({"0,0000", "0,0000", "0,0000"})},
    // 0,025 rounds away from zero on an ordinary card and is cut on Banese.
    {"MeioCentavoComum", "REDE", "0.05", 0.0, 2, lista({"0,0200", "0,0300"}), lista({"0,0000", "0,0000"})},
    {"MeioCentavoBanese", "BANESECARD", "0.05", 0.0, 2, lista({"0,0200", "0,0300"}), lista({"0,0000", "0,0000"})},
    // A Banese share is cut at the cent on its exact digits, whatever its size
    // (the double's fifteen digits left 0,09 over, or a share of half a cent).
    {"BaneseGrande", "BANESECARD", "99999999999999.99", 0.0, 3,
     lista({"33333333333333,3300", "33333333333333,3300", "33333333333333,3300"}), lista({"0,0000", "0,0000", "0,0000"})},
    {"BaneseGrandeMeioCentavo", "BANESECARD", "1234567890123.99", 0.0, 2,
     lista({"617283945061,9900", "617283945062,0000"}), lista({"0,0000", "0,0000"})},
    {"UmaParcela", "VISA", "10", 2.5, 1, lista({"10,0000"}), lista({"0,2500"})},
    // Each share's fee 0,375 rounds away from zero to 0,38; the first takes the
    // fee remainder (1,50 - 4 x 0,38).
    {"TaxaComMeioCentavo", "VISA", "50", 3.0, 4, lista({"12,5000", "12,5000", "12,5000", "12,5000"}),
     lista({"0,3600", "0,3800", "0,3800", "0,3800"})},
    {"SemParcelas", "VISA", "10", 2.0, 0, {}, {}},
    // A remainder larger than a share: 0,30 in 12 is 0,025 a share, 0,03
    // away from zero, and the first receivable would be 0,30 - 11 x 0,03 =
    // -0,03. It goes a centavo at a time from the first on instead.
    {"RestoMaiorQueAParcela", "VISA", "0.30", 0.0, 12,
     lista({"0,0200", "0,0200", "0,0200", "0,0200", "0,0200", "0,0200", "0,0300", "0,0300", "0,0300", "0,0300",
            "0,0300", "0,0300"}),
     lista({"0,0000", "0,0000", "0,0000", "0,0000", "0,0000", "0,0000", "0,0000", "0,0000", "0,0000", "0,0000",
            "0,0000", "0,0000"})},
    // 12,60 in 12 at 2,5 %: a fee of 0,32 (0,315) against 12 x 0,03 (0,02625):
    // the first fee would be -0,01.
    {"RestoDaTaxaMaiorQueATaxaDaParcela", "VISA", "12.60", 2.5, 12,
     lista({"1,0500", "1,0500", "1,0500", "1,0500", "1,0500", "1,0500", "1,0500", "1,0500", "1,0500", "1,0500",
            "1,0500", "1,0500"}),
     lista({"0,0200", "0,0200", "0,0200", "0,0200", "0,0300", "0,0300", "0,0300", "0,0300", "0,0300", "0,0300",
            "0,0300", "0,0300"})},
    // On Banese the last takes the remainders, and a fee remainder below its
    // share goes from the last backwards: 12,60 in 12 at 2,5 % again.
    {"RestoDaTaxaBanese", "BANESECARD", "12.60", 2.5, 12,
     lista({"1,0500", "1,0500", "1,0500", "1,0500", "1,0500", "1,0500", "1,0500", "1,0500", "1,0500", "1,0500",
            "1,0500", "1,0500"}),
     lista({"0,0300", "0,0300", "0,0300", "0,0300", "0,0300", "0,0300", "0,0300", "0,0300", "0,0200", "0,0200",
            "0,0200", "0,0200"})},
    // Ties on the exact decimal value go up: 2,01 / 2 = 1,005 gives a share of
    // 1,01 (the first instalment takes the -0,01); the fee of 40,20 at 2,5 %
    // is 1,005, so 1,01, and each share's 0,5025 gives 0,50.
    {"EmpateNaParcela", "VISA", "2.01", 0.0, 2, lista({"1,0000", "1,0100"}), lista({"0,0000", "0,0000"})},
    {"EmpateNaTaxa", "VISA", "40.20", 2.5, 2, lista({"20,1000", "20,1000"}), lista({"0,5100", "0,5000"})},
    {"EmpateNaTaxaUmaParcela", "VISA", "40.20", 2.5, 1, lista({"40,2000"}), lista({"1,0100"})},
    // A fee of exactly x,xx495 is x,xx50 rounded to currency and so x,xx+1 at
    // two places, whichever amount gives it: 0,11 at 4,5 % (0,00495) gave
    // 0,01, but 2,11 at 4,5 % (0,09495) gave 0,09 and 2,33 at 1,5 % (0,03495)
    // 0,03, the product in binary falling just short of the tie.
    {"TaxaX495Pequena", "VISA", "0.11", 4.5, 1, lista({"0,1100"}), lista({"0,0100"})},
    {"TaxaX495", "VISA", "2.11", 4.5, 1, lista({"2,1100"}), lista({"0,1000"})},
    {"TaxaX495Banese", "BANESECARD", "2.33", 1.5, 1, lista({"2,3300"}), lista({"0,0400"})},
    // Each share of 2,33 at 1,5 % is 0,04; the total 0,0699 is 0,07, and the
    // first instalment takes the -0,01.
    {"TaxaX495NasParcelas", "VISA", "4.66", 1.5, 2, lista({"2,3300", "2,3300"}), lista({"0,0300", "0,0400"})},
};

INSTANTIATE_TEST_SUITE_P(Cartoes, ParcelasDoCartao, ::testing::ValuesIn(CASOS_CARTAO),
                         [](const ::testing::TestParamInfo<CasoParcelasCartao>& i) {
                             return std::string(i.param.nome);
                         });

TEST(VencimentosDoCartao, DiasUteisContadosDaDataBase) {
    TCartao c;
    c.valor = reais("300");
    c.prazoCadastro = 30;
    // Thursday 2 May 2024: +30 is Saturday 1 June (-> Monday 3), +60 Monday 1 July,
    // +90 Wednesday 31 July.
    c.gerarParcelas(3, QDate(2024, 5, 2));
    ASSERT_EQ(c.parcelas.Count(), 3);
    EXPECT_EQ(c.parcelas[0]->dataVencimento, QDate(2024, 6, 3));
    EXPECT_EQ(c.parcelas[1]->dataVencimento, QDate(2024, 7, 1));
    EXPECT_EQ(c.parcelas[2]->dataVencimento, QDate(2024, 7, 31));

    // Without a term every 31 days; Corpus Christi (30 May) moves to Friday
    // 31 May, and the next one is still counted from the base date.
    TCartao t;
    t.valor = reais("20");
    t.gerarParcelas(2, QDate(2024, 4, 29));
    ASSERT_EQ(t.parcelas.Count(), 2);
    EXPECT_EQ(t.parcelas[0]->dataVencimento, QDate(2024, 5, 31));
    EXPECT_EQ(t.parcelas[1]->dataVencimento, QDate(2024, 7, 1));   // 30 June is a Sunday

    // Carnival: 31 days after 12 January 2024 is Monday 12 February.
    TCartao k;
    k.valor = reais("20");
    k.gerarParcelas(1, QDate(2024, 1, 12));
    EXPECT_EQ(k.parcelas[0]->dataVencimento, QDate(2024, 2, 14));

    // The list is not emptied first.
    k.gerarParcelas(1, QDate(2024, 1, 12));
    EXPECT_EQ(k.parcelas.Count(), 2);
}

TEST(TiposDoCartao, CodigosEDescricoes) {
    const struct {
        const char* tipo;
        int codigo;
        const char* pagamento;
    } casos[] = {{"10", 1, "Crédito Vencimento"}, {"11", 3, "Parc. Loja"},  {"12", 4, "Parc. ADM"},
                 {"20", 2, "Débito"},             {"21", 2, "Débito"},      {"25", 2, "Débito"},
                 {"26", 1, "Crédito Vencimento"}, {"", 1, "Crédito Vencimento"}, {"ab", 1, "Crédito Vencimento"},
                 {" 11", 3, "Parc. Loja"},        {"13", 1, "Crédito Vencimento"}};
    for (const auto& c : casos) {
        TCartao cartao;
        cartao.tipoTransacao = QString::fromLatin1(c.tipo);
        EXPECT_EQ(cartao.getCodigoTipoCartao(), c.codigo) << c.tipo;
        EXPECT_EQ(TCartao::getTipoPagamentoCartao(cartao.tipoTransacao), QString::fromUtf8(c.pagamento)) << c.tipo;
    }
    TCartao c;
    c.TipoPagamentoSistema = QStringLiteral("Débito");
    c.tipoTransacao = QStringLiteral("13");
    EXPECT_EQ(c.DescricaoTipoTransacao(), QStringLiteral("Pré-Autorização com Cartão de Crédito"));
    c.tipoTransacao = QStringLiteral("22");
    EXPECT_EQ(c.DescricaoTipoTransacao(), QStringLiteral("Cartão de Débito Parcelada"));
    c.tipoTransacao = QString();
    EXPECT_EQ(c.DescricaoTipoTransacao(), QStringLiteral("Débito"));
    c.tipoTransacao = QStringLiteral("98");
    EXPECT_EQ(c.DescricaoTipoTransacao(), QStringLiteral("Débito"));
}

TEST(RedesDoCartao, NomesProcurados) {
    EXPECT_EQ(TCartao::nomesDaRede(QStringLiteral("visa")), lista({"CIELO", "VISANET"}));
    EXPECT_EQ(TCartao::nomesDaRede(QStringLiteral("HIPER")), lista({"HIPERCARD"}));
    EXPECT_EQ(TCartao::nomesDaRede(QStringLiteral("MASTERCARD")), lista({"REDECARD", "REDE"}));
    EXPECT_EQ(TCartao::nomesDaRede(QStringLiteral("BCARD")), lista({"BANESECARD", "BANESE"}));
    EXPECT_EQ(TCartao::nomesDaRede(QStringLiteral(" Sorocred ")), lista({"SOROCRED"}));
}

// --- look-ups in the database ---------------------------------------------------------

class CartaoEmBanco : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        pessoa(10, QStringLiteral("Cielo "));
        pessoa(11, QStringLiteral("REDECARD"));
        pessoa(12, QStringLiteral("BANESE"));
        pessoa(13, QStringLiteral("O'BRIEN CARD"));
        pessoa(14, QStringLiteral("SOROCRED"));   // a person without a Cartao row
        executar("insert into Cartao (cdPessoa, cdRede, nrTaxa, nrTaxa11, nrTaxa12, nrTaxa20, nrPrazo, nrPrazoDebito) "
                 "values (10, 1, 3.1, 3.5, 4.25, 1.75, 30, 2)");
        executar("insert into Cartao (cdPessoa, cdRede, nrTaxa, nrTaxa11, nrTaxa12, nrTaxa20, nrPrazo, nrPrazoDebito) "
                 "values (11, 0, NULL, NULL, NULL, NULL, 0, NULL)");
        executar("insert into Cartao (cdPessoa, nrTaxa) values (12, 2.2)");
        executar("insert into Cartao (cdPessoa, nrTaxa) values (13, 1.1)");
        executar("insert into tb_TaxaCartaoParcelado (cdCartao, parcela, taxa) values (10, 3, 0), (10, 4, 3.95)");
        executar("insert into tb_TaxaCartaoParceladoADM (cdCartao, parcela, taxa) values (10, 6, 5.15)");
    }
    void executar(const char* sql) { conexao().executar(QString::fromLatin1(sql)); }
    void pessoa(int codigo, const QString& nome) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa) values (:c, :n)"));
        q.param(QStringLiteral("c"), codigo).param(QStringLiteral("n"), nome);
        q.execSQL();
    }
    Currency taxa(int cartao, const char* tipo, int parcelas) {
        return TCartao::getTaxaAdministracao(conexao(), cartao, QString::fromUtf8(tipo), parcelas);
    }
};

TEST_P(CartaoEmBanco, TaxaDeAdministracao) {
    EXPECT_EQ(taxa(10, "Crédito Vencimento", 1), reais("3.1"));
    EXPECT_EQ(taxa(10, "CRéDITO VENCIMENTO", 1), reais("3.1"));   // ASCII letters ignore case
    EXPECT_EQ(taxa(10, "Débito", 1), reais("1.75"));
    EXPECT_EQ(taxa(10, "Parc. Loja", 3), reais("3.5"));   // table row of 0: nrTaxa11
    EXPECT_EQ(taxa(10, "parc. loja", 4), reais("3.95"));
    EXPECT_EQ(taxa(10, "Parc. Loja", 5), reais("3.5"));   // no row
    EXPECT_EQ(taxa(10, "Parc. ADM", 6), reais("5.15"));
    EXPECT_EQ(taxa(10, "Parc. ADM", 2), reais("4.25"));
    EXPECT_EQ(taxa(10, "Outro", 2), reais("3.1"));
    EXPECT_TRUE(taxa(11, "Crédito Vencimento", 1).eZero());   // NULL reads as 0
    EXPECT_TRUE(taxa(11, "Parc. ADM", 2).eZero());
    EXPECT_EQ(taxa(99, "Débito", 1), reais("2"));             // no card row
}

TEST_P(CartaoEmBanco, TaxaParcADMSemTabelaDentroDeTransacao) {
    executar("drop table tb_TaxaCartaoParceladoADM");
    db::Transacao t(conexao());
    EXPECT_EQ(taxa(10, "Parc. ADM", 6), reais("4.25"));
    // The transaction is still usable after the failed look-up.
    EXPECT_EQ(taxa(10, "Parc. Loja", 4), reais("3.95"));
}

TEST_P(CartaoEmBanco, TaxaParcLojaSemTabelaEhErro) {
    executar("drop table tb_TaxaCartaoParcelado");
    EXPECT_THROW(taxa(10, "Parc. Loja", 4), db::ErroBanco);   // only the ADM table falls back
}

TEST_P(CartaoEmBanco, PrazoETef) {
    EXPECT_EQ(TCartao::getQtdDiasCadastro(conexao(), 10, 20), 2);
    EXPECT_EQ(TCartao::getQtdDiasCadastro(conexao(), 10, 10), 30);
    EXPECT_EQ(TCartao::getQtdDiasCadastro(conexao(), 10, 21), 30);   // only 20 is the debit term
    EXPECT_EQ(TCartao::getQtdDiasCadastro(conexao(), 11, 20), 1);    // NULL
    EXPECT_EQ(TCartao::getQtdDiasCadastro(conexao(), 11, 10), 31);   // 0
    EXPECT_EQ(TCartao::getQtdDiasCadastro(conexao(), 99, 20), 1);
    EXPECT_EQ(TCartao::getQtdDiasCadastro(conexao(), 99, 11), 31);
    EXPECT_TRUE(TCartao::isTEF(conexao(), 10));
    EXPECT_FALSE(TCartao::isTEF(conexao(), 11));
    EXPECT_FALSE(TCartao::isTEF(conexao(), 12));   // cdRede defaults to 0
    EXPECT_FALSE(TCartao::isTEF(conexao(), 99));
}

TEST_P(CartaoEmBanco, CodigoDaRede) {
    ui::RoteiroAtivo roteiro;
    EXPECT_EQ(TCartao::getCodigoCartao(conexao(), QStringLiteral("VISA")), 10);   // "Cielo " in the register
    EXPECT_EQ(TCartao::getCodigoCartao(conexao(), QStringLiteral("USEREDE")), 11);
    EXPECT_EQ(TCartao::getCodigoCartao(conexao(), QStringLiteral("BCARD")), 12);
    EXPECT_EQ(TCartao::getCodigoCartao(conexao(), QStringLiteral("O'BRIEN CARD")), 13);   // bound, not spliced
    EXPECT_TRUE(roteiro.mostradas().empty());
}

TEST_P(CartaoEmBanco, RedeDesconhecidaNaoVaiParaOutraAdministradora) {
    QTemporaryDir pasta;
    definirPastaInstalacao(pasta.path());
    const LeitorTurnoPagamento anterior = definirLeitorTurnoPagamento([] {
        TTurnoPagamento t;
        t.telefoneSuporte = QStringLiteral("(79) 3000-0000");
        return t;
    });
    ui::RoteiroAtivo roteiro;
    for (const char* rede : {"SOROCRED", "X') OR 1=1 --"}) {
        EXPECT_THROW(TCartao::getCodigoCartao(conexao(), QString::fromLatin1(rede)), ECartaoNaoCadastrado) << rede;
    }
    definirLeitorTurnoPagamento(anterior);
    definirPastaInstalacao({});

    ASSERT_EQ(roteiro.mostradas().size(), 2u);
    const ui::Mensagem& m = roteiro.mostradas().front();
    EXPECT_EQ(m.titulo, QStringLiteral("O cartão SOROCRED, não localizdo no banco de dados."));
    EXPECT_EQ(m.texto,
              QStringLiteral("Entre en contado com a Quorvel Informática (79) 3000-0000, e informe esta ocorrencia."));
    EXPECT_EQ(m.icone, ui::Icone::Aviso);

    QFile log(pasta.filePath(QStringLiteral("Log.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList linhas = fromWindows1252(log.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_EQ(linhas.size(), 5);   // two entries of two lines and the final line break
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^-{14}\\d\\d-\\d\\d-\\d{4} - \\d\\d:\\d\\d$")).match(linhas[0]).hasMatch())
        << linhas[0].toStdString();
    EXPECT_EQ(linhas[1], QStringLiteral("SOROCRED"));
    EXPECT_EQ(linhas[3], QStringLiteral("X') OR 1=1 --"));
}

TEST(MensagemCartaoNaoCadastrado, SemTelefoneConfigurado) {
    const LeitorTurnoPagamento anterior = definirLeitorTurnoPagamento([] { return TTurnoPagamento{}; });
    EXPECT_EQ(textoCartaoNaoCadastrado(),
              QStringLiteral("Entre en contado com a Quorvel Informática, e informe esta ocorrencia."));
    definirLeitorTurnoPagamento(anterior);
}

INSTANCIAR_EM_CADA_BANCO(CartaoEmBanco);

} // namespace

} // namespace arquivo_TransacaoCartaoTest
