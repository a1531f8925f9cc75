/*
 * Checks, against a real database, how products are read together with the records they refer to:
 * unit, fiscal classification, group, subgroup, maker, supplier, tax rates, promotion and formula.
 * A shared fixture inserts one fully filled product, and the tests add or change rows before
 * calling the look-ups and comparing the objects returned. Product look-ups go through
 * TNEGProduto, while suppliers are read both through TDAOFornecedor, which gives the stored
 * values, and through TNEGFornecedor, which translates them. The parameterized tests run once for
 * each database the macro near the end supplies. The last test needs no connection and compares
 * only the SQL text produced for SQL Server.
 */
#include <gtest/gtest.h>

#include "core/DAOAliquota.h"
#include "core/DAOFabricante.h"
#include "core/DAOFornecedor.h"
#include "core/DAOGrupo.h"
#include "core/DAONcm.h"
#include "core/DAOProduto.h"
#include "core/DAOSubGrupo.h"
#include "core/DAOUnidade.h"
#include "core/NEGFornecedor.h"
#include "core/NEGProduto.h"
#include "platform/db/Dialeto.h"
#include "tests/fixtures/ModuloDeTeste.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ProdutoTest {

namespace {

// A store with one complete product (100) and what it refers to: unit UN,
// classification 10, group 3, subgroup 4, maker and supplier 7 (a company
// with an address), ICMS code T18 (18 % less 10 % reduction) and IPI code I05.
class ProdutosEmBanco : public TesteEmModulo {
protected:
    void SetUp() override {
        // The base set-up has to run first, because the inserts below need the module and
        // connection it prepares.
        TesteEmModulo::SetUp();
        // A skip or fatal failure inside the base SetUp only returns from that function, not from
        // this one. Without this check the inserts would run on a database that may not be there.
        if (IsSkipped() || HasFatalFailure()) return;
        // The reduced rate is stored as well as the two numbers it comes from: 18 less 10 % of 18
        // (1.8) is 16.2.
        executar(QStringLiteral("insert into Aliquotas (dsCodTributacao, vlValor, dsFlag, nrReducao, vlAliquotaReduzida) "
                                "values ('T18', 18, 'C', 10, 16.2)"));
        executar(QStringLiteral("insert into AliquotasIPI (dsCodTributacao, vlValor) values ('I05', 5)"));
        executar(QStringLiteral("insert into Unidade (dsUnidade, dsDescricaoUnidade, fracionado, numero) "
                                "values ('UN', 'UNIDADE', 0, 1)"));
        // Product 100 does not use KG. It is here for the tests of unit matching, and its
        // fracionado is 1 where UN has 0, so both answers of isFracionado can be checked.
        executar(QStringLiteral("insert into Unidade (dsUnidade, dsDescricaoUnidade, fracionado, numero) "
                                "values ('KG', 'QUILO', 1, 2)"));
        executar(QStringLiteral("insert into ClFiscal (cdCodigo, cdClassificacao, dsClassificacao, vlTaxa) "
                                "values (10, '2202.10.00', 'AGUAS MINERAIS', 12.5)"));
        executar(QStringLiteral("insert into Grupo (cdGrupo, nmGrupo, dsAtivoDULMComanda) values (3, 'BEBIDAS', 1)"));
        executar(QStringLiteral("insert into SubGrupo (cdSubGrupo, nmSubGrupo, cdGrupo) values (4, 'REFRIGERANTES', 3)"));
        // The letters choose the cases: 'J' makes it a company, 'S' lets it be found as a maker
        // too, and '1' is the freight code that reads as FOB through TNEGFornecedor.
        inserirFornecedor(7, QStringLiteral("DISTRIBUIDORA SOL"), QStringLiteral("J"), QStringLiteral("S"),
                          QStringLiteral("1"));
        executar(QStringLiteral("insert into P_Juridica (cdPessoa, CGC, nmRazao, dsInscricaoEstadual) "
                                "values (7, '12.345.678/0001-95', 'DISTRIBUIDORA SOL LTDA', '110220333044')"));
        executar(QStringLiteral("insert into Endereco (cdPessoa, nmLogradouro, nrNumero, dsBairro, dsCidade, dsUF, "
                                "cdCidade, cdMunicipio) values (7, 'RUA DAS FLORES', '15', 'CENTRO', 'CAMPINAS', "
                                "'SP', '3509502', '3509502')"));
        // Goes last, after the rows whose codes the product carries (T18, I05, UN, 10, 3, 4 and
        // 7).
        inserirProdutoCompleto();
    }

    // Writes the two rows a supplier needs, Pessoa and Fornecedor. The document row (P_Juridica or
    // P_Fisica) and the address are left to the caller.
    void inserirFornecedor(int cd, const QString& nome, const QString& existir, const QString& flag,
                           const QString& frete) {
        // Ser is fixed at 'F', which marks the person as a supplier; existir is what tells a
        // company ('J') from an individual ('F'). The two columns share the letter 'F' with
        // different meanings.
        executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, Ser, existir) values (:cd, :nome, 'F', :ex)"),
                 {{"cd", cd}, {"nome", nome}, {"ex", existir}});
        executar(QStringLiteral("insert into Fornecedor (cdPessoa, dsFlag, DescontoMaxPFisica, DescontoMaxPJuridica, "
                                "dsFormaPagamento, TipoFreteFornecedor) values (:cd, :flag, 5.25, 10.5, '30 DIAS', :frete)"),
                 {{"cd", cd}, {"flag", flag}, {"frete", frete}});
    }

    // A product row with its promotion row; the rest of the columns stay null.
    void inserirProduto(int cd, const QString& nome, int tipoComposicao, const QString& unidade = QStringLiteral("UN"),
                        const QString& codTributacao = QStringLiteral("T18"), int fornecedor = 7, double estoque = 0) {
        // cdPessoa is the supplier and can be chosen by the caller, while cdPessoa_1 is the maker
        // and stays 7. A test can therefore break the supplier reference alone. The reference is
        // built from the code, so product 301 gets REF-301.
        executar(QStringLiteral("insert into Produto (cdProduto, nmProduto, dsReferencia, tipoComposicao, dsUnidade, "
                                "dsCodTributacao, cdPessoa, cdPessoa_1, nrQtdReal) "
                                "values (:cd, :nome, :ref, :tipo, :und, :trib, :forn, 7, :estoque)"),
                 {{"cd", cd}, {"nome", nome}, {"ref", QStringLiteral("REF-%1").arg(cd)}, {"tipo", tipoComposicao},
                  {"und", unidade}, {"trib", codTributacao}, {"forn", fornecedor}, {"estoque", estoque}});
        executar(QStringLiteral("insert into ItePromocao (cdProduto) values (:cd)"), {{"cd", cd}});
    }

    // In Formula, cdProduto is the compound product and cdProdFormula the component; nrQtd is how
    // much of the component one unit of the compound takes.
    void inserirComponente(int composto, int componente, double quantidade) {
        executar(QStringLiteral("insert into Formula (cdProduto, cdProdFormula, nrQtd) values (:p, :c, :q)"),
                 {{"p", composto}, {"c", componente}, {"q", quantidade}});
    }

    // Fills the columns with values that tell similar fields apart, for example nrCustoFinal_a 5.1
    // against nrCustoFinal_a_antes 5, so that a getter reading its neighbour's column fails the
    // test. When a value changes here, the expectations of RegistroCompletoDoProduto must change
    // with it.
    void inserirProdutoCompleto() {
        executar(
            QStringLiteral(
                "insert into Produto (cdProduto, nmProduto, dsProdutoNota, dsUnidade, cdFabricante, cEAN, dsReferencia, "
                "cdCodigoDic, dsAtivo, dsTIPO_ITEM, tipoComposicao, cdGrupo, cdSubGrupo, cdPessoa, cdPessoa_1, nrQtdReal, "
                "nrQtdContab, nrQtdMinima, nrQtdMaxima, nrQtdAtacarejo, vlPreco, vlPrecoNovo, vlAtacado, vlAtacadoNovo, "
                "vlCompra, vlCompra_Antes, vlCustoMedio, vlCustoAvulso, nrCustoAquisicao, nrCustoFinal_a, nrCustoFinal_v, "
                "nrCustoFinal_a_antes, nrCustoFinal_V_Antes, NrCustoFixo, nrMarkup_A, nrMarkup_V, nrMarkup_A_Antes, "
                "nrMarkup_V_Antes, nrMargem, nrMargemAtacado, nrMargem_V_Antes, nrMargem_A_Antes, margTeorica, "
                "NrOutrosImpostos, dsCodTributacao, dsSituacaoTributaria, cdClassificacaoFiscal, nrIcms, nrIcmsSub, "
                "nrRedIcmsCompra, DISTRED, FlagMVAST, MVAST, MVASTRET, cdIPI, nrIPI, dsCFOPD, dsCFOPF, dsCFOPEntD, "
                "dsCFOPEntF, nrFrete, nrPeso, nrPesoBruto, dsEmbalagem, dsPrateleira, dsEspecificacao, dsCaminho, "
                "dtCadastro, dtCompra, nrDiasValidade, dsOcultarLote, PesoVariado, impressoraComanda, codPedidoOnLine) "
                "values (100, 'REFRIGERANTE COLA 2L', 'REFRI COLA 2L', 'UN', '7891234567895', '7891234567895', 'RF-2L', "
                "'INT-100', 'S', '00', 0, 3, 4, 7, 7, 48, 50, 6, 120, 12, 8.99, 9.49, 7.5, 7.99, "
                "4.1, 3.9, 4.05, 0.25, 4.3512, 5.1, 6.2, 5, 6, 3.5, 30, 45, 28, 44, 42.1234, 35.5, 40, 33, 41, "
                "13.45, 'T18', '060', 10, 12, 1.5, 2, 0.5, 'S', 35.2, 20.1, 'I05', 5, '5405', '6404', '1403', "
                "'2403', 0.3, 2.1, 2.2, 'FARDO 6', 'A-03', 'COLA GELADA', '/fotos/100.jpg', "
                ":cadastro, :compra, 180, 1, 1, 'BAR', 55)"),
            {{"cadastro", QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30))},
             {"compra", QDateTime(QDate(2024, 6, 1), QTime(0, 0))}});
        // The retail promotion is on ('S') and the wholesale one off ('N'), yet both have a price
        // and dates. The look-up is expected to return the wholesale values even though that
        // promotion is off.
        executar(QStringLiteral("insert into ItePromocao (cdProduto, dsPromocao, vlPreco, dtInicio, dtFim, "
                                "dsPromocaoAtacado, vlAtacado, dtInicioAtacado, dtFimAtacado) "
                                "values (100, 'S', 7.99, :ini, :fim, 'N', 6.5, :iniA, :fimA)"),
                 {{"ini", QDate(2024, 7, 1)}, {"fim", QDate(2024, 7, 31)}, {"iniA", QDate(2024, 8, 1)},
                  {"fimA", QDate(2024, 8, 15)}});
    }

    // Shortcut to the local look-up: the second argument of buscarProduto is false, where the
    // remote test passes true. The caller owns the product returned, and gets null when none is
    // found.
    static std::unique_ptr<TDOMProduto> buscar(int cd, bool atacadoIgualVarejo = false) {
        PerfilInstalacao perfil;
        perfil.atacadoIgualVarejo = atacadoIgualVarejo;
        return TNEGProduto::buscarProduto(cd, false, perfil);
    }
};

} // namespace

// Compares the product field by field with the row written by inserirProdutoCompleto, then follows
// each record it refers to. The pointers are checked with ASSERT_TRUE before use, so a missing
// record ends the test instead of dereferencing null.
TEST_P(ProdutosEmBanco, RegistroCompletoDoProduto) {
    auto p = buscar(100);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->cdProduto(), 100);
    EXPECT_EQ(p->descricao(), QStringLiteral("REFRIGERANTE COLA 2L"));
    EXPECT_EQ(p->descricaoNota(), QStringLiteral("REFRI COLA 2L"));
    EXPECT_TRUE(p->dsAtivo());
    EXPECT_DOUBLE_EQ(p->nrQtdReal(), 48);
    EXPECT_DOUBLE_EQ(p->nrQtdContab(), 50);
    EXPECT_EQ(p->vlPreco(), Currency::deDouble(8.99));
    EXPECT_EQ(p->vlPrecoNovo(), Currency::deDouble(9.49));
    EXPECT_EQ(p->vlAtacado(), Currency::deDouble(7.5));
    EXPECT_EQ(p->vlAtacadoNovo(), Currency::deDouble(7.99));
    EXPECT_EQ(p->codigoBarras(), QStringLiteral("7891234567895"));
    EXPECT_EQ(p->cEAN(), QStringLiteral("7891234567895"));
    EXPECT_EQ(p->tipoComposicao(), TTipoComposicaoProduto::simples);
    EXPECT_EQ(p->referenciaFabrica(), QStringLiteral("RF-2L"));
    EXPECT_EQ(p->referenciaInterna(), QStringLiteral("INT-100"));
    EXPECT_EQ(p->especificacao(), QStringLiteral("COLA GELADA"));
    EXPECT_EQ(p->prateleira(), QStringLiteral("A-03"));
    EXPECT_EQ(p->dsCaminho(), QStringLiteral("/fotos/100.jpg"));
    EXPECT_DOUBLE_EQ(p->ValorMarkupA(), 30);
    EXPECT_DOUBLE_EQ(p->ValorMarkupV(), 45);
    // deBruto takes the amount in ten-thousandths, so 4.1 is 41000. ValorCompra and vlCompra are
    // two getters expected to give the same purchase price.
    EXPECT_EQ(p->ValorCompra(), Currency::deBruto(41000));
    EXPECT_EQ(p->vlCompra(), Currency::deBruto(41000));
    EXPECT_EQ(p->nrCustoFinal_a(), Currency::deBruto(51000));
    EXPECT_EQ(p->nrCustoFinal_v(), Currency::deBruto(62000));
    EXPECT_EQ(p->nrCustoFinal_A_Antes(), Currency::deBruto(50000));
    EXPECT_EQ(p->nrCustoFinal_V_Antes(), Currency::deBruto(60000));
    EXPECT_DOUBLE_EQ(p->margTeorica(), 41);
    EXPECT_EQ(p->dsTIPO_ITEM(), QStringLiteral("00"));
    // This cost uses all four decimal places: 4.3512 becomes 43512. Rounding to cents on the way
    // would give 43500 and fail here.
    EXPECT_EQ(p->nrCustoAquisicao(), Currency::deBruto(43512));
    EXPECT_DOUBLE_EQ(p->nrCustoFixo(), 3.5);
    EXPECT_DOUBLE_EQ(p->nrIcms(), 12);
    EXPECT_NEAR(p->nrIcmsVenda(), 16.2, 1e-9);  // 18 less 10 % of it
    EXPECT_EQ(p->dsSituacaoTributaria(), QStringLiteral("T18"));  // the tax code
    // The names cross over: the column dsSituacaoTributaria ('060') comes out through cst(), while
    // the getter dsSituacaoTributaria() gives the column dsCodTributacao.
    EXPECT_EQ(p->cst(), QStringLiteral("060"));
    EXPECT_DOUBLE_EQ(p->nrOutrosImpostos(), 13.45);
    // The margins nrMargem and nrMargemAtacado are Currency values, so 42.1234 is 421234, while
    // the earlier margins further down are plain doubles.
    EXPECT_EQ(p->nrMargem(), Currency::deBruto(421234));
    EXPECT_EQ(p->nrMargemAtacado(), Currency::deBruto(355000));
    EXPECT_EQ(p->FlagMVAST(), QStringLiteral("S"));
    EXPECT_DOUBLE_EQ(p->MVAST(), 35.2);
    EXPECT_DOUBLE_EQ(p->MVASTRET(), 20.1);
    EXPECT_DOUBLE_EQ(p->nrRedIcmsCompra(), 2);
    EXPECT_EQ(p->dtCadastro(), QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));
    EXPECT_EQ(p->dtCompra(), QDateTime(QDate(2024, 6, 1), QTime(0, 0)));
    EXPECT_DOUBLE_EQ(p->nrIPI(), 5);
    EXPECT_DOUBLE_EQ(p->nrIcmsSub(), 1.5);
    EXPECT_EQ(p->dsCFOPD(), QStringLiteral("5405"));
    EXPECT_EQ(p->dsCFOPF(), QStringLiteral("6404"));
    EXPECT_EQ(p->dsCFOPEntD(), QStringLiteral("1403"));
    EXPECT_EQ(p->dsCFOPEntF(), QStringLiteral("2403"));
    EXPECT_DOUBLE_EQ(p->nrFrete(), 0.3);
    EXPECT_DOUBLE_EQ(p->nrQtdMinima(), 6);
    EXPECT_DOUBLE_EQ(p->nrQtdMaxima(), 120);
    EXPECT_DOUBLE_EQ(p->nrPeso(), 2.1);
    EXPECT_DOUBLE_EQ(p->nrPesoBruto(), 2.2);
    EXPECT_EQ(p->dsEmbalagem(), QStringLiteral("FARDO 6"));
    EXPECT_EQ(p->vlCustoMedio(), Currency::deBruto(40500));
    EXPECT_EQ(p->cdClassificacaoFiscal(), 10);
    EXPECT_DOUBLE_EQ(p->DISTRED(), 0.5);
    EXPECT_EQ(p->vlCustoAvulso(), Currency::deBruto(2500));
    EXPECT_DOUBLE_EQ(p->nrMargem_V_Antes(), 40);
    EXPECT_DOUBLE_EQ(p->nrMargem_A_Antes(), 33);
    EXPECT_EQ(p->vlCompra_Antes(), Currency::deBruto(39000));
    EXPECT_DOUBLE_EQ(p->nrMarkup_V_Antes(), 44);
    EXPECT_DOUBLE_EQ(p->nrMarkup_A_Antes(), 28);
    EXPECT_EQ(p->nrDiasValidade(), 180);
    // dsOcultarLote is inserted as the number 1 but is read as text, unlike PesoVariado, which
    // becomes a boolean.
    EXPECT_EQ(p->dsOcultarLote(), QStringLiteral("1"));
    EXPECT_TRUE(p->PesoVariado());
    EXPECT_EQ(p->impressoraComanda(), QStringLiteral("BAR"));
    EXPECT_EQ(p->codPedidoOnline(), 55);
    EXPECT_DOUBLE_EQ(p->nrQtdAtacarejo(), 12);
    // the promotion row
    EXPECT_EQ(p->dsPromocao(), QStringLiteral("S"));
    EXPECT_EQ(p->dsPromocaoAtacado(), QStringLiteral("N"));
    EXPECT_EQ(p->PrecoPromocao(), Currency::deDouble(7.99));
    EXPECT_EQ(p->AtacadoPromocao(), Currency::deDouble(6.5));
    // The getter gives a date with time while the row was written from a plain date, so only the
    // date part is compared.
    EXPECT_EQ(p->dtInicioPromocao().date(), QDate(2024, 7, 1));
    EXPECT_EQ(p->dtFimPromocao().date(), QDate(2024, 7, 31));
    EXPECT_EQ(p->dtInicioPromocaoAtacado().date(), QDate(2024, 8, 1));
    EXPECT_EQ(p->dtFimPromocaoAtacado().date(), QDate(2024, 8, 15));
    // not read by the look-up
    EXPECT_TRUE(p->flag().isEmpty());
    EXPECT_EQ(p->cdImportacao(), 0);
    EXPECT_TRUE(p->codANP().isEmpty());
    EXPECT_FALSE(p->descontoItemOS());

    // the records it refers to
    ASSERT_TRUE(p->unidade());
    EXPECT_EQ(p->unidade()->unidade(), QStringLiteral("UN"));
    EXPECT_EQ(p->unidade()->dsDescricaoUnidade(), QStringLiteral("UNIDADE"));
    EXPECT_EQ(p->unidade()->numero(), 1);
    EXPECT_TRUE(p->isFracionado());  // UN has fracionado 0: it may be sold in fractions
    ASSERT_TRUE(p->ncm());
    EXPECT_EQ(p->ncm()->ncm(), QStringLiteral("2202.10.00"));
    EXPECT_EQ(p->ncm()->descricao(), QStringLiteral("AGUAS MINERAIS"));
    EXPECT_EQ(p->ncm()->codigo(), 10);
    EXPECT_DOUBLE_EQ(p->ncm()->vlTaxa(), 12.5);
    ASSERT_TRUE(p->Grupo());
    EXPECT_EQ(p->Grupo()->codigo(), 3);
    EXPECT_EQ(p->Grupo()->nome(), QStringLiteral("BEBIDAS"));
    EXPECT_TRUE(p->Grupo()->dsAtivoDULMComanda());
    ASSERT_TRUE(p->Subgrupo());
    EXPECT_EQ(p->Subgrupo()->nome(), QStringLiteral("REFRIGERANTES"));
    EXPECT_EQ(p->Subgrupo()->cdGrupo(), 3);
    ASSERT_TRUE(p->Fabricante());
    EXPECT_EQ(p->Fabricante()->codigo(), 7);
    EXPECT_EQ(p->Fabricante()->CPF_CNPJ(), QStringLiteral("12.345.678/0001-95"));
    EXPECT_FALSE(p->Fabricante()->isPessoaFisica());
    ASSERT_TRUE(p->Fabricante()->endereco());
    EXPECT_EQ(p->Fabricante()->endereco()->nmLogradouro(), QStringLiteral("RUA DAS FLORES"));
    ASSERT_TRUE(p->Fornecedor());
    EXPECT_EQ(p->Fornecedor()->nome(), QStringLiteral("DISTRIBUIDORA SOL"));
    // The row stores '1'. The supplier attached to a product has the freight code already
    // translated, as TNEGFornecedor gives it, and not the raw value TDAOFornecedor returns.
    EXPECT_EQ(p->Fornecedor()->TipoFreteFornecedor(), QStringLiteral("FOB"));
    ASSERT_TRUE(p->aliquota());
    EXPECT_EQ(p->aliquota()->dsCodTributacao(), QStringLiteral("T18"));
    EXPECT_DOUBLE_EQ(p->aliquota()->vlValor(), 18);
    EXPECT_DOUBLE_EQ(p->aliquota()->nrReducao(), 10);
    EXPECT_DOUBLE_EQ(p->aliquota()->vlAliquotaReduzida(), 16.2);
    EXPECT_EQ(p->aliquota()->dsFlag(), QStringLiteral("C"));
    ASSERT_TRUE(p->aliquotaIPI());
    EXPECT_DOUBLE_EQ(p->aliquotaIPI()->vlValor(), 5);
    // The IPI look-up fills in the rate only; the code stays empty although the row was found by
    // I05. Code that needs the IPI code cannot take it from this object.
    EXPECT_TRUE(p->aliquotaIPI()->dsCodTributacao().isEmpty());
    EXPECT_EQ(p->formula(), nullptr);  // a simple product has none
}

// Two ways of finding nothing: 999 has no row at all, and 201 has a row whose tax code X99 is not
// in Aliquotas. The product query joins that table with an inner join, so the second product is
// not returned either.
TEST_P(ProdutosEmBanco, ProdutoNaoEncontrado) {
    inserirProduto(201, QStringLiteral("SEM ALIQUOTA"), 0, QStringLiteral("UN"), QStringLiteral("X99"));
    for (int cd : {999, 201}) EXPECT_EQ(buscar(cd), nullptr) << cd;
}

// A product another program registered without its promotion row is read
// as one with no promotion (item entry sells it at its own price).
TEST_P(ProdutosEmBanco, ProdutoSemLinhaDePromocaoSemPromocao) {
    inserirProduto(202, QStringLiteral("SEM PROMOCAO"), 0);
    executar(QStringLiteral("update Produto set vlPreco = 7.5 where cdProduto = 202"));
    executar(QStringLiteral("delete from ItePromocao where cdProduto = 202"));
    const auto p = buscar(202);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->vlPreco(), Currency::deDouble(7.5));
    EXPECT_TRUE(p->dsPromocao().isEmpty());
    EXPECT_EQ(p->PrecoPromocao(), Currency());
}

// With this profile the wholesale prices give way to the retail ones: 7.5 becomes 8.99 and the new
// price 7.99 becomes 9.49. The retail price itself stays as it was.
TEST_P(ProdutosEmBanco, PerfilDeAtacadoIgualAoVarejo) {
    auto p = buscar(100, true);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->vlAtacado(), Currency::deDouble(8.99));
    EXPECT_EQ(p->vlAtacadoNovo(), Currency::deDouble(9.49));
    EXPECT_EQ(p->vlPreco(), Currency::deDouble(8.99));
}

TEST_P(ProdutosEmBanco, UnidadeQueNaoFracionaECodigosSemCaixaNemBrancos) {
    // "kg " finds unit KG; tax code "t18 " finds T18.
    inserirProduto(210, QStringLiteral("QUEIJO"), 0, QStringLiteral("kg "), QStringLiteral("t18 "));
    auto p = buscar(210);
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->unidade());
    EXPECT_EQ(p->unidade()->unidade(), QStringLiteral("KG"));
    EXPECT_TRUE(p->unidade()->fracionado());
    // isFracionado is the opposite of the unit's own flag: KG has fracionado 1, so the product
    // answers false, while UN has 0 and product 100 answers true.
    EXPECT_FALSE(p->isFracionado());
    ASSERT_TRUE(p->aliquota());
    // The rate can only be 16.2 if "t18 " was matched to the T18 row, since both the 18 and the 10
    // % reduction come from there.
    EXPECT_NEAR(p->nrIcmsVenda(), 16.2, 1e-9);
}

TEST_P(ProdutosEmBanco, FornecedorEUnidadeNaoCadastradosDeixamSoEssasReferenciasVazias) {
    // Unit CX and supplier 555 have no rows. Type 2 makes the product a compound one, so the
    // formula, which is also expected to be filled, can be checked too.
    inserirProduto(220, QStringLiteral("KIT SEM CADASTROS"), 2, QStringLiteral("CX"), QStringLiteral("T18"), 555);
    inserirProduto(221, QStringLiteral("COMPONENTE"), 0);
    inserirComponente(220, 221, 2);
    // Gives the promotion row values that differ from its blank state, so the checks below can
    // tell a row that was read from one that was passed over.
    executar(QStringLiteral("update ItePromocao set dsPromocao = 'S', vlPreco = 3.5 where cdProduto = 220"));
    auto p = buscar(220);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Fornecedor(), nullptr);
    EXPECT_EQ(p->unidade(), nullptr);
    // everything after them is filled
    ASSERT_TRUE(p->Fabricante());
    ASSERT_TRUE(p->aliquota());
    EXPECT_DOUBLE_EQ(p->aliquota()->vlValor(), 18);
    EXPECT_EQ(p->dsPromocao(), QStringLiteral("S"));
    EXPECT_EQ(p->PrecoPromocao(), Currency::deDouble(3.5));
    EXPECT_TRUE(p->isFracionado());  // a unit without a row reads as allowing fractions
    ASSERT_TRUE(p->formula());
    EXPECT_EQ(p->formula()->listaIngredientes[0].cdproduto, 221);
}

TEST_P(ProdutosEmBanco, ErroDoBancoNaoEEngolido) {
    // Removes a table that the look-up of product 100 needs. The database error must reach the
    // caller; a null result or a product without a subgroup would hide a failure as missing data.
    modulo().conexao().executar(QStringLiteral("drop table SubGrupo"));
    EXPECT_THROW(buscar(100), db::ErroBanco);
}

// tipoComposicao decides whether a formula is looked for: 0 is simple, 1 is made in house
// (fabricado) and 2 is compound. Three components are given to product 300, and none to product
// 310.
TEST_P(ProdutosEmBanco, FormulaDoProdutoComposto) {
    inserirProduto(300, QStringLiteral("CESTA"), 2);
    inserirProduto(301, QStringLiteral("ARROZ"), 0);
    inserirProduto(302, QStringLiteral("FEIJAO"), 0);
    inserirProduto(303, QStringLiteral("OLEO"), 0);
    inserirComponente(300, 301, 2);
    inserirComponente(300, 302, 1.5);
    inserirComponente(300, 303, 0.25);
    inserirProduto(310, QStringLiteral("FABRICADO SEM FORMULA"), 1);

    auto p = buscar(300);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->tipoComposicao(), TTipoComposicaoProduto::composto);
    ASSERT_TRUE(p->formula());
    const auto& lista = p->formula()->listaIngredientes;
    // The list is filled up to 99 entries even for three components. Code that walks it has to
    // treat an entry with code 0 as empty and must not take the size as the number of components.
    ASSERT_EQ(lista.size(), 99u);
    EXPECT_EQ(lista[0].cdproduto, 301);
    EXPECT_EQ(lista[0].nmProduto, QStringLiteral("ARROZ"));
    EXPECT_EQ(lista[0].dsReferencia, QStringLiteral("REF-301"));
    EXPECT_DOUBLE_EQ(lista[0].quantidade, 2);
    EXPECT_EQ(lista[1].cdproduto, 302);
    EXPECT_DOUBLE_EQ(lista[1].quantidade, 1.5);
    EXPECT_EQ(lista[2].cdproduto, 303);
    EXPECT_DOUBLE_EQ(lista[2].quantidade, 0.25);
    // Entries 3 to 98 are the filling: code 0, empty texts and quantity 0.
    for (std::size_t i = 3; i < lista.size(); ++i) {
        EXPECT_EQ(lista[i].cdproduto, 0) << i;
        EXPECT_TRUE(lista[i].nmProduto.isEmpty() && lista[i].dsReferencia.isEmpty()) << i;
        EXPECT_EQ(lista[i].quantidade, 0) << i;
    }

    auto semFormula = buscar(310);
    ASSERT_TRUE(semFormula);
    EXPECT_EQ(semFormula->tipoComposicao(), TTipoComposicaoProduto::fabricado);
    // A product of a type that can have a formula, but with no component rows, gets a null formula
    // and not a list of 99 empty entries.
    EXPECT_EQ(semFormula->formula(), nullptr);
}

TEST_P(ProdutosEmBanco, FormulaDeMaisDe99ComponentesGuardaTodos) {
    inserirProduto(400, QStringLiteral("KIT GRANDE"), 2);
    // Adds 101 components, two more than the usual 99 entries. They have only a code and a name,
    // so reading a formula must not depend on a component's unit, tax code or promotion row.
    for (int i = 1; i <= 101; ++i) {
        executar(QStringLiteral("insert into Produto (cdProduto, nmProduto) values (:cd, 'PECA')"), {{"cd", 1000 + i}});
        inserirComponente(400, 1000 + i, 1);
    }
    auto p = buscar(400);
    ASSERT_TRUE(p && p->formula());
    const auto& lista = p->formula()->listaIngredientes;
    ASSERT_EQ(lista.size(), 101u);
    // The set drops repeated codes, so 101 distinct codes in a list of 101 mean that no component
    // was lost or read twice. The absence of 0 shows that no filling was added.
    QSet<int> codigos;
    for (const auto& ingrediente : lista) codigos.insert(ingrediente.cdproduto);
    EXPECT_EQ(codigos.size(), 101);
    EXPECT_FALSE(codigos.contains(0));
}

// The stock possible for a kit is set by its scarcest component: stock divided by quantity,
// rounded down, and then the smallest result. A gives 10 / 3 = 3, B gives 7.5 / 2.5 = 3 and C
// gives 0.3 / 0.1 = 3, so three kits can be put together.
TEST_P(ProdutosEmBanco, EstoquePossivelDoComposto) {
    inserirProduto(500, QStringLiteral("KIT"), 2);
    inserirProduto(501, QStringLiteral("A"), 0, QStringLiteral("UN"), QStringLiteral("T18"), 7, 10);    // 10 / 3
    inserirProduto(502, QStringLiteral("B"), 0, QStringLiteral("UN"), QStringLiteral("T18"), 7, 7.5);   // 7,5 / 2,5
    // In binary floating point 0.3 / 0.1 comes out slightly below 3, so simply cutting off the
    // decimals would give 2. The expected 3 holds the calculation to the decimal result.
    inserirProduto(503, QStringLiteral("C"), 0, QStringLiteral("UN"), QStringLiteral("T18"), 7, 0.3);   // 0,3 / 0,1
    inserirProduto(504, QStringLiteral("D"), 0, QStringLiteral("UN"), QStringLiteral("T18"), 7, 0);     // quantity 0
    inserirComponente(500, 501, 3);
    inserirComponente(500, 502, 2.5);
    inserirComponente(500, 503, 0.1);
    // A component with quantity 0 uses up nothing and must not count. Otherwise D, with no stock,
    // would bring the result to 0 or cause a division by zero.
    inserirComponente(500, 504, 0);
    EXPECT_EQ(TNEGProduto::getEstoquePossivelProdutoComposto(500, 0), 3);

    // 1.9 / 2.5 is 0.76, which is less than one whole kit, so the answer is 0.
    executar(QStringLiteral("update Produto set nrQtdReal = 1.9 where cdProduto = 502"));
    EXPECT_EQ(TNEGProduto::getEstoquePossivelProdutoComposto(500, 0), 0);
    // A negative stock gives -4 / 2.5 = -1.6, but the result stops at 0 and is not reported as a
    // negative number of kits.
    executar(QStringLiteral("update Produto set nrQtdReal = -4 where cdProduto = 502"));
    EXPECT_EQ(TNEGProduto::getEstoquePossivelProdutoComposto(500, 0), 0);
    EXPECT_EQ(TNEGProduto::getEstoquePossivelProdutoComposto(999, 0), 0);  // no components
}

TEST_P(ProdutosEmBanco, BuscaNaNuvemConectaAConexaoRemota) {
    TDModulo& dm = modulo().modulo();
    // Remote login not configured: a clear failure.
    EXPECT_THROW(TNEGProduto::buscarProduto(100, true, PerfilInstalacao{}), Excecao);

    // Points the remote connection at the same test database, so product 100 can be found through
    // it. Only the connection string is set; the connection is still closed, as the next line
    // confirms.
    dm.ConexaoWEB.definirStringConexao(banco().stringConexao());
    ASSERT_FALSE(dm.ConexaoWEB.conectada());
    auto p = TNEGProduto::buscarProduto(100, true, PerfilInstalacao{});
    // The look-up itself must have opened the remote connection, since nothing else in the test
    // does.
    EXPECT_TRUE(dm.ConexaoWEB.conectada());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->descricao(), QStringLiteral("REFRIGERANTE COLA 2L"));
    ASSERT_TRUE(p->Fornecedor());
    EXPECT_TRUE(p->isFracionado());
}

// Calls the small look-ups directly. A code without a row gives null for unit, group, subgroup and
// both kinds of tax rate, while GetNCM gives a blank object with code 0, so its callers test the
// content and not the pointer.
TEST_P(ProdutosEmBanco, BuscasDasClassificacoes) {
    auto und = TDAOUnidade::getUnidade(QStringLiteral("kg"));
    ASSERT_TRUE(und);
    EXPECT_EQ(und->dsDescricaoUnidade(), QStringLiteral("QUILO"));
    EXPECT_EQ(TDAOUnidade::getUnidade(QStringLiteral("PC")), nullptr);

    auto ncm = TDaoNcm::GetNCM(77);
    ASSERT_TRUE(ncm);  // never null
    EXPECT_TRUE(ncm->ncm().isEmpty() && ncm->descricao().isEmpty());
    EXPECT_EQ(ncm->codigo(), 0);
    EXPECT_EQ(ncm->vlTaxa(), 0);

    EXPECT_EQ(TDAOGrupo::getGrupo(99), nullptr);
    EXPECT_EQ(TDAOSubGrupo::buscarSubGrupo(99), nullptr);
    EXPECT_EQ(TDAOAliquota::buscarAliquota(QStringLiteral("X")), nullptr);
    EXPECT_EQ(TDAOAliquota::buscarAliquotaIPI(QStringLiteral("X")), nullptr);
    // The trailing blank and the lower case are ignored, so "i05 " finds the row I05.
    auto ipi = TDAOAliquota::buscarAliquotaIPI(QStringLiteral("i05 "));
    ASSERT_TRUE(ipi);
    EXPECT_DOUBLE_EQ(ipi->vlValor(), 5);
}

TEST_P(ProdutosEmBanco, FornecedorPorCodigo) {
    auto f = TDAOFornecedor::getFornecedorPorCodigo(7);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->codigo(), 7);
    EXPECT_EQ(f->formaPagamento(), QStringLiteral("30 DIAS"));
    EXPECT_EQ(f->TipoFreteFornecedor(), QStringLiteral("1"));  // as stored
    // The raw amounts are in ten-thousandths: 5.25 is 52500 and 10.5 is 105000.
    EXPECT_EQ(f->descontoMaximoPessoaFisica(), Currency::deBruto(52500));
    EXPECT_EQ(f->descontoMaximoPessoaJuridica(), Currency::deBruto(105000));
    EXPECT_EQ(f->dsFlag(), QStringLiteral("S"));
    // The person has Ser 'F' but existir 'J'; it is existir that decides between individual and
    // company.
    EXPECT_FALSE(f->isPessoaFisica());
    EXPECT_EQ(f->CPF_CNPJ(), QStringLiteral("12.345.678/0001-95"));
    EXPECT_EQ(f->pessoaFisicaJuridica()->CGC(), QStringLiteral("12.345.678/0001-95"));
    EXPECT_EQ(f->pessoaFisicaJuridica()->nmRazao(), QStringLiteral("DISTRIBUIDORA SOL LTDA"));
    EXPECT_EQ(f->pessoaFisicaJuridica()->dsInscricaoEstadual(), QStringLiteral("110220333044"));
    EXPECT_TRUE(f->pessoaFisicaJuridica()->dsCPF().isEmpty());
    ASSERT_TRUE(f->endereco());
    EXPECT_EQ(f->endereco()->dsCidade(), QStringLiteral("CAMPINAS"));

    // an individual supplier, with its code written in lower case
    executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, Ser, existir) values (8, 'JOSE', 'f', 'F')"));
    // The flag 'N' does not keep person 8 from being found as a supplier. It matters only when
    // looking for a maker.
    executar(QStringLiteral("insert into Fornecedor (cdPessoa, dsFlag, TipoFreteFornecedor) values (8, 'N', '0')"));
    executar(QStringLiteral("insert into P_Fisica (cdPessoa, dsCPF, dsInscricaoEstadual) "
                            "values (8, ' 12345678909 ', 'ISENTO')"));
    auto pf = TNEGFornecedor::getFornecedorPorCodigo(8);
    EXPECT_TRUE(pf->isPessoaFisica());
    EXPECT_EQ(pf->CPF_CNPJ(), QStringLiteral("12345678909"));  // stored trimmed
    // The CPF field keeps the blanks as stored; only CPF_CNPJ() trims them. Comparing the two
    // directly can fail for the same person.
    EXPECT_EQ(pf->pessoaFisicaJuridica()->dsCPF(), QStringLiteral(" 12345678909 "));
    EXPECT_EQ(pf->pessoaFisicaJuridica()->dsInscricaoEstadual(), QStringLiteral("ISENTO"));
    EXPECT_EQ(pf->TipoFreteFornecedor(), QStringLiteral("CIF"));
    ASSERT_TRUE(pf->endereco());  // never null, empty here
    EXPECT_TRUE(pf->endereco()->nmLogradouro().isEmpty());

    // a customer is no supplier
    executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, Ser, existir) values (9, 'CLIENTE', 'C', 'F')"));
    executar(QStringLiteral("insert into Fornecedor (cdPessoa, dsFlag) values (9, 'S')"));
    // Person 9 has a Fornecedor row but Ser 'C', and 404 has no row at all. Both must end in the
    // same exception, so a Fornecedor row alone does not make a supplier.
    for (int cd : {9, 404}) {
        try {
            TNEGFornecedor::getFornecedorPorCodigo(cd);
            // Reached only when the call returned without throwing.
            ADD_FAILURE() << cd;
        } catch (const FornecedorNaoEncontrado& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("Fornecedor não encontrado!"));
        }
    }
}

TEST_P(ProdutosEmBanco, TipoDeFreteDoFornecedor) {
    // Pairs of stored code and expected text. Only 0 and 1 have a meaning, trailing blanks are
    // ignored, and other values give an empty text instead of an error.
    const std::pair<const char*, const char*> casos[] = {
        {"0", "CIF"}, {"1", "FOB"}, {"2", ""}, {"", ""}, {"X", ""}, {"-1", ""}, {"1 ", "FOB"}};
    for (const auto& [guardado, esperado] : casos) {
        executar(QStringLiteral("update Fornecedor set TipoFreteFornecedor = :t where cdPessoa = 7"),
                 {{"t", QString::fromUtf8(guardado)}});
        // Each case reads the supplier again after the update. The quotes in the message make a
        // trailing blank visible when a case fails.
        EXPECT_EQ(TNEGFornecedor::getFornecedorPorCodigo(7)->TipoFreteFornecedor(), QString::fromUtf8(esperado))
            << "'" << guardado << "'";
    }
}

TEST_P(ProdutosEmBanco, Fabricante) {
    auto f = TDAOFabricante::buscarFabricante(7);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->nome(), QStringLiteral("DISTRIBUIDORA SOL"));

    // Makers are kept in the same tables as suppliers, and dsFlag 'S' is what lets a person be
    // found as one. With 'N' the result is null although the person exists; 's ' counts as 'S'.
    executar(QStringLiteral("update Fornecedor set dsFlag = 'N' where cdPessoa = 7"));
    EXPECT_EQ(TDAOFabricante::buscarFabricante(7), nullptr);
    executar(QStringLiteral("update Fornecedor set dsFlag = 's ' where cdPessoa = 7"));
    EXPECT_TRUE(TDAOFabricante::buscarFabricante(7));

    // An individual can be a maker too. This one has no address row, and is found all the same.
    executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, Ser, existir) values (8, 'ARTESAO', 'F', 'F')"));
    executar(QStringLiteral("insert into Fornecedor (cdPessoa, dsFlag) values (8, 'S')"));
    executar(QStringLiteral("insert into P_Fisica (cdPessoa, dsCPF) values (8, '123.456.789-09')"));
    auto pf = TDAOFabricante::buscarFabricante(8);
    ASSERT_TRUE(pf);
    EXPECT_TRUE(pf->isPessoaFisica());
    // The punctuation stays as stored: CPF_CNPJ() trims blanks but does not reduce the document to
    // its digits.
    EXPECT_EQ(pf->CPF_CNPJ(), QStringLiteral("123.456.789-09"));
}

// A TEST_P body runs only for the parameters an instantiation supplies; this line provides them
// for the tests above. The next test is a plain TEST and does not depend on it.
INSTANCIAR_EM_CADA_BANCO(ProdutosEmBanco);

// The queries are written once in a neutral form, and the dialect expands them for each database.
// Exact text is compared here, so even a change of spacing or letter case in a query has to be
// repeated in these strings.
TEST(Produto, TextoParaSqlServer) {
    const auto d = db::criarDialeto(db::Motor::SQLServer);
    const QString produto = d->expandir(TDAOProduto::sqlProduto());
    EXPECT_TRUE(produto.contains(QStringLiteral(
        "FROM produto P WITH (NOLOCK) INNER JOIN Aliquotas A WITH (NOLOCK) ON "
        "UPPER(RTRIM(A.dsCodTributacao)) = UPPER(RTRIM(P.dsCodTributacao)) "
        "INNER JOIN ItePromocao I WITH (NOLOCK) ON I.cdProduto = P.cdProduto WHERE P.cdProduto = :cdproduto")))
        << produto.toStdString();
    // On SQL Server the stock of a compound product comes from a function in the database, which
    // must exist there with these two parameters.
    EXPECT_EQ(d->expandir(TDAOProduto::sqlEstoqueComposto()),
              QStringLiteral("SELECT dbo.getEstoqueProdutoComposto(:codigoProduto, :comReservas) estoquePossivel"));
    // The column is trimmed and put in upper case but the parameter is used as it comes, so
    // whoever binds UNIDADE has to pass the code already in upper case.
    EXPECT_EQ(d->expandir(TDAOProduto::sqlFracionado()),
              QStringLiteral("Select fracionado From unidade U WITH (NOLOCK) where UPPER(RTRIM(U.dsUnidade)) = :UNIDADE"));
    EXPECT_EQ(d->expandir(TDAOGrupo::sqlGrupo()),
              QStringLiteral("Select G.cdGrupo, G.nmGrupo, G.dsAtivoDULMComanda From grupo G WITH (NOLOCK) "
                             "Where G.cdGrupo = :CDGRUPO"));
    // The expected lock hints differ: the supplier query has one on Pessoa only, the maker query
    // on both Pessoa and Fornecedor.
    EXPECT_TRUE(d->expandir(TDAOFornecedor::sqlFornecedor())
                    .contains(QStringLiteral("FROM PESSOA P WITH (NOLOCK) INNER JOIN FORNECEDOR F ON")));
    EXPECT_TRUE(d->expandir(TDAOFabricante::sqlFabricante())
                    .contains(QStringLiteral("FROM Pessoa P WITH (NOLOCK) INNER JOIN Fornecedor F WITH (NOLOCK) ON")));
    // These queries are checked only for what must not remain: a brace would be a mark the dialect
    // failed to expand, and SQL Server has no LIMIT clause.
    for (const QString& sql : {TDAOProduto::sqlFormula(), TDAOProduto::sqlComponentesComposto(), TDAOUnidade::sqlUnidade(),
                               TDaoNcm::sqlNCM(), TDAOSubGrupo::sqlSubGrupo(), TDAOAliquota::sqlAliquota(),
                               TDAOAliquota::sqlAliquotaIPI()}) {
        const QString t = d->expandir(sql);
        EXPECT_FALSE(t.contains(u'{') || t.contains(QStringLiteral("LIMIT"))) << t.toStdString();
    }
}

} // namespace arquivo_ProdutoTest
