// The item's CST/CSOSN decision, the rates it leads to and the CFOP decision.

#include "tests/sale/CenarioItem.h"

#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "fiscal/item/CfopItem.h"
#include "fiscal/item/CstItem.h"
#include "fiscal/item/FrmCFOP.h"
#include "fiscal/item/ImpostosItem.h"

#include "core/PerfilInstalacao.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_CstCfopItemTest {

namespace {

// Three-digit codes are a CST and four-digit ones a CSOSN, both led by the origin digit, which the
// conversion keeps: 151 becomes 140, with the 1 intact. The last two rows are the edges: with the
// NFC-e flag off 010 comes back unchanged, and the two-digit 00 gives an empty text instead of an
// exception.
TEST(SituacaoTributaria, FormaNFCe) {
    struct {
        const char* cst;
        bool isNFC;
        const char* esperado;
    } casos[] = {
        {"010", true, "060"}, {"030", true, "060"}, {"151", true, "140"}, {"070", true, "020"}, {"041", true, "041"},
        {"0101", true, "0102"}, {"0202", true, "0500"}, {"0203", true, "0500"}, {"0900", true, "0900"},
        {"010", false, "010"}, {"00", true, ""},
    };
    // The rows share one expectation, so the code streamed at the end is what tells which row
    // failed.
    for (const auto& c : casos)
        EXPECT_EQ(converterCstParaNFCe(QString::fromLatin1(c.cst), c.isNFC), QString::fromLatin1(c.esperado)) << c.cst;
}

TEST(SituacaoTributaria, Testes) {
    EXPECT_TRUE(isCstTributadoICMS(QStringLiteral("020")));
    EXPECT_TRUE(isCstTributadoICMS(QStringLiteral("0900")));
    EXPECT_FALSE(isCstTributadoICMS(QStringLiteral("0101")));
    // A code that is too short answers false here; it is a letter inside the code that throws, as
    // MalFormadaLancaErro shows.
    EXPECT_FALSE(isCstTributadoICMS(QStringLiteral("00")));
    // The two flags can turn the answer around: 010 counts as substitution with both off and not
    // with both on, while 0900 counts with just the second one on.
    EXPECT_FALSE(isCstSubstitutoTributario(QStringLiteral("010"), true, true));
    EXPECT_TRUE(isCstSubstitutoTributario(QStringLiteral("010"), false, false));
    EXPECT_FALSE(isCstSubstitutoTributario(QStringLiteral("090"), false, false));
    EXPECT_TRUE(isCstSubstitutoTributario(QStringLiteral("0900"), false, true));
    EXPECT_TRUE(isCstSTCobradoAnteriormente(QStringLiteral("0500")));
    EXPECT_TRUE(isCstImportadoTributado(QStringLiteral("200")));
    EXPECT_FALSE(isCstImportadoTributado(QStringLiteral("540")));
    // The flag takes 040 out of the DIFAL codes; 010 is out even with the flag off.
    EXPECT_TRUE(isCstDifal(QStringLiteral("040"), false));
    EXPECT_FALSE(isCstDifal(QStringLiteral("040"), true));
    EXPECT_FALSE(isCstDifal(QStringLiteral("010"), false));
}

// A malformed situation fails loudly instead of reading as "no ICMS".
TEST(SituacaoTributaria, MalFormadaLancaErro) {
    // The bad character is tried in the middle of the code here and in the origin digit on the
    // next line.
    EXPECT_THROW(isCstTributadoICMS(QStringLiteral("0X0")), Excecao);
    EXPECT_THROW(converterCstParaNFCe(QStringLiteral("A10"), true), Excecao);
    // cstBemFormado reports a bad code by its result, without throwing, and a blank between the
    // digits is enough to fail it.
    EXPECT_FALSE(cstBemFormado(QStringLiteral("0 0")));
    EXPECT_TRUE(cstBemFormado(QStringLiteral("0500")));
}

// The installation codes the item rules compare become switches, with the
// codes as defaults and Instalacao.ini able to change them.
TEST(SwitchesDoItem, CodigosDeInstalacao) {
    const ConfiguracaoPerfil padrao;
    // The code is given in lower case with a trailing blank and still turns its switches on, so
    // neither may matter in the comparison.
    const PerfilInstalacao z = calcularPerfilInstalacao(QStringLiteral("zubrandel "), QString(), padrao);
    EXPECT_TRUE(z.stEscolhidoNoDocumento);
    EXPECT_TRUE(z.difalSemCst40e41);
    EXPECT_FALSE(z.remessaSTSemTributacao);
    const PerfilInstalacao v = calcularPerfilInstalacao(QStringLiteral("VORDEK"), QString(), padrao);
    EXPECT_TRUE(v.cstPorTipoDestinatario && v.semAjusteCstDistribuidora && v.convenioIcmsPessoaFisica
                && v.convenioIcmsComprasNet && v.aliquotaInternaQuandoProdutoSemAliquota);
    EXPECT_FALSE(v.convenioIcmsCst40);
    const PerfilInstalacao p = calcularPerfilInstalacao(QStringLiteral("PLUVANSKI"), QString(), padrao);
    EXPECT_TRUE(p.difalDestinoZeroClientesBA);
    // QStringList compares element by element, so the order of the two recipient codes is checked
    // as well.
    EXPECT_EQ(p.destinatariosSemDifalDestinoBA, (QStringList{QStringLiteral("9182"), QStringLiteral("5423")}));

    QTemporaryDir pasta;
    QFile f(pasta.filePath(QStringLiteral("Instalacao.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Perfis]\r\nDifalSemCst40e41=MINHALOJA\r\n[Emissores]\r\nCreditoSNCsosn500=12.345.678/0001-95\r\n");
    // The file has to be closed before it is read back: QFile buffers its writes, and the reader
    // could otherwise find it empty.
    f.close();
    const ConfiguracaoPerfil lido = lerConfiguracaoPerfil(f.fileName());
    // A key present in the ini replaces the default codes of that switch instead of adding to
    // them: the code listed in the file gains the switch, and the default one loses it on the next
    // line.
    EXPECT_TRUE(calcularPerfilInstalacao(QStringLiteral("minhaloja"), QString(), lido).difalSemCst40e41);
    EXPECT_FALSE(calcularPerfilInstalacao(QStringLiteral("ZUBRANDEL"), QString(), lido).difalSemCst40e41);
    // The issuer is written with punctuation in the file and passed here as bare digits, so the
    // match must depend on the digits alone.
    EXPECT_TRUE(calcularPerfilInstalacao(QString(), QStringLiteral("12345678000195"), lido).creditoSNCsosn500);
}

// Runs the ICMS situation decision on one item that the fixture keeps, so that a test can also
// read what the decision left in it, such as _isComprasNET. The item is not renewed between calls
// of the same test: decidir sets just the group, CFOP and NCM again, and the rest carries over.
class CstDoItem : public TesteDeItem {
protected:
    // Returns the CST or CSOSN decided for the product under the scenario's present settings. The
    // product is copied into the scenario before the context points at it, because p ends with
    // this call and the context outlives it. A new TCstItem is built each time, after the test has
    // changed its settings.
    QString decidir(TLinhaProduto p, const QString& cfop = QStringLiteral("5102")) {
        c().produtoAtual = p;
        c().ctx->produto = &c().produtoAtual;
        // The group name reaches the decision in upper case, so the "Equip. Agricola" of the farm
        // equipment test arrives as "EQUIP. AGRICOLA".
        item._nomeGrupo = p.nmGrupo.toUpper();
        item._CFOP = cfop;
        item._NCM = p.NCM;
        return TCstItem(*c().ctx).definirCstIcmsItem(item._nomeGrupo, cfop, item, 4, p.cdGrupo);
    }
    TItemNF item;
};

// One document goes through several rules in turn. Each block puts back the option it changed
// before the next begins; an option left on could decide the next block's code and hide the rule
// under test.
TEST_P(CstDoItem, RegrasDoDocumento) {
    c().nfe();
    c().destinatario(QStringLiteral("SP"));
    // "Isentar de ICMS" on a sale note
    c().opcoes.ckIsencaoICMS = true;
    EXPECT_EQ(decidir(produtoDeTeste(1, QStringLiteral("000"))), QStringLiteral("040"));
    // The exemption does not reach a product whose ST was already collected: 060 stays, while 000
    // became 040.
    EXPECT_EQ(decidir(produtoDeTeste(1, QStringLiteral("060"))), QStringLiteral("060"));
    c().simples();
    // Under the Simples the same option answers with a CSOSN, 0400, in place of 040.
    EXPECT_EQ(decidir(produtoDeTeste(1, QStringLiteral("0101"))), QStringLiteral("0400"));
    c().config.vTipoEmpresa = QStringLiteral("N");
    c().opcoes.ckIsencaoICMS = false;

    // the note of a fiscal coupon without ICMS
    c().opcoes.tipoLancamento = 0;
    c().config.destacarIcmsNotaDeCupom = QStringLiteral("N");
    // With the ICMS of coupon notes turned off even 060 is replaced, unlike under the exemption
    // option above.
    EXPECT_EQ(decidir(produtoDeTeste(1, QStringLiteral("060"))), QStringLiteral("041"));
    c().opcoes.tipoLancamento = 2;

    // public procurement inside the state
    c().opcoes.chkComprasNet = true;
    EXPECT_EQ(decidir(produtoDeTeste(1, QStringLiteral("020"))), QStringLiteral("040"));
    EXPECT_TRUE(item._isComprasNET);
    EXPECT_EQ(decidir(produtoDeTeste(1, QStringLiteral("010"))), QStringLiteral("010"));
    // The decision has to write this flag both ways. The item is the one the 020 product has just
    // marked, so a decision that only ever set it would leave it true for 010, which keeps its own
    // code.
    EXPECT_FALSE(item._isComprasNET);
    c().opcoes.chkComprasNet = false;

    // typed in the tax panel
    c().opcoes.painelImpostosAberto = true;
    c().opcoes.cbxCST = QStringLiteral("090");
    // The code typed in the open panel wins over the product's own 000.
    EXPECT_EQ(decidir(produtoDeTeste(1, QStringLiteral("000"))), QStringLiteral("090"));
}

// The question comes from the profile switch, for a product marked for MVA ST and a recipient in
// another state. Yes turns 000 into 010 and No leaves it. The second call asks again about the
// same product, so this answer is not remembered, unlike the per-document choice in the next test.
TEST_P(CstDoItem, PerguntaDaSubstituicaoTributaria) {
    c().nfe();
    c().destinatario(QStringLiteral("MG"), 0, 2);
    c().perfil.perguntarSTInterestadual = true;
    TLinhaProduto p = produtoDeTeste(7, QStringLiteral("000"));
    p.FlagMVAST = QStringLiteral("S");
    p.nmProduto = QStringLiteral("OLEO");
    ui::RoteiroAtivo roteiro;
    // The scripted reply stands in for the operator; with no dialog to wait for, the decision runs
    // straight through.
    roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Sim; };
    EXPECT_EQ(decidir(p), QStringLiteral("010"));
    // The count is asserted, not just expected, because the lines below index the first message.
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("Deseja calcular o ICMS substituto para este produto?"));
    EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Produto: 7 - OLEO"));
    // No is the preselected button, so an operator who just presses Enter does not add ST to the
    // item.
    EXPECT_EQ(roteiro.mostradas()[0].padrao, ui::Resposta::Nao);
    roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Nao; };
    EXPECT_EQ(decidir(p), QStringLiteral("000"));
}

TEST_P(CstDoItem, SubstituicaoEscolhidaUmaVezPorDocumento) {
    c().nfe();
    c().destinatario(QStringLiteral("SP"));
    c().perfil.stEscolhidoNoDocumento = true;
    ui::RoteiroAtivo roteiro;
    roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Sim; };
    EXPECT_EQ(decidir(produtoDeTeste(1, QStringLiteral("060"))), QStringLiteral("010"));
    EXPECT_TRUE(c().venda.vCalcSub);
    // The first Yes was kept in the sale as vCalcSub. The second product, a different one,
    // therefore becomes 010 without another question, and the message count stays at one.
    EXPECT_EQ(decidir(produtoDeTeste(2, QStringLiteral("060"))), QStringLiteral("010"));
    EXPECT_EQ(roteiro.mostradas().size(), 1u);
}

// The activity set at the start and the equipment switch set midway both stay on to the end, so
// the later results are those of the rules combined.
TEST_P(CstDoItem, DistribuidoraEEquipamentoAgricola) {
    c().nfe();
    c().config.tipoAtividade = QStringLiteral("D");
    c().destinatario(QStringLiteral("SP"));
    EXPECT_EQ(decidir(produtoDeTeste(1, QStringLiteral("020"))), QStringLiteral("040"));
    c().perfil.regrasEquipamentoAgricola = true;
    TLinhaProduto trator = produtoDeTeste(2, QStringLiteral("040"));
    trator.nmGrupo = QStringLiteral("Equip. Agricola");
    EXPECT_EQ(decidir(trator), QStringLiteral("020"));
    c().destinatario(QStringLiteral("BA"), 0, 2);
    // For this recipient in another state the origin digit decides what becomes of 40: origin 1
    // goes to 00 and origin 5 to 20, and the origin itself is kept.
    EXPECT_EQ(decidir(produtoDeTeste(3, QStringLiteral("140"))), QStringLiteral("100"));
    EXPECT_EQ(decidir(produtoDeTeste(3, QStringLiteral("540"))), QStringLiteral("520"));
}

TEST_P(CstDoItem, Aliquotas) {
    c().nfe();
    c().destinatario(QStringLiteral("RJ"), 0, 2);
    // cst is built before the product is put in the context, and one object serves the whole test:
    // the product and its later changes must be read at each call, not at construction.
    TCstItem cst(*c().ctx);
    TLinhaProduto p = produtoDeTeste(1);
    c().produtoAtual = p;
    c().ctx->produto = &c().produtoAtual;
    item._CST_ICMS = QStringLiteral("100");
    EXPECT_DOUBLE_EQ(cst.definirAliquotaIcmsItem(item), 4);
    item._CST_ICMS = QStringLiteral("000");
    item._CFOP = QStringLiteral("6922");
    // Just the CFOP differs between this and the next rate: 6922 brings it to 0, and 6102 gives
    // the interstate 12 for the same product and CST.
    EXPECT_DOUBLE_EQ(cst.definirAliquotaIcmsItem(item), 0);
    item._CFOP = QStringLiteral("6102");
    EXPECT_DOUBLE_EQ(cst.definirAliquotaIcmsItem(item), 12);
    // the MVA is a percentage, with no hidden scale
    c().produtoAtual.MVAST = 40;
    // The 40 was set on the scenario's copy, which is what the context points at; changing p at
    // this point would have no effect.
    EXPECT_DOUBLE_EQ(cst.definirMvaSTItem(4, 2, QStringLiteral("6403"), QStringLiteral("010")), 40);
    EXPECT_EQ(cst.retornarAliquotaIPI(QStringLiteral("IPI10")), QStringLiteral("10,00"));
    // An IPI name that is not found gives a zero rate as text, and an unknown state below gives 0.
    // A look-up that finds nothing is thus not a failure; the next test covers the query that
    // cannot run.
    EXPECT_EQ(cst.retornarAliquotaIPI(QStringLiteral("NADA")), QStringLiteral("0,00"));
    EXPECT_DOUBLE_EQ(cst.retornarAliquotaIcmsEstado(QStringLiteral("BA")), 20.5);
    EXPECT_DOUBLE_EQ(cst.retornarAliquotaIcmsEstado(QStringLiteral("XX")), 0);
    EXPECT_EQ(carregarCnpjCpfContabilista(modulo().conexao()), QStringLiteral("24681357000140"));
}

// A rate look-up that fails refuses the item; it is never taken as 0 %.
TEST_P(CstDoItem, FalhaNaTabelaDeAliquotasRecusaOItem) {
    c().nfe();
    c().destinatario(QStringLiteral("MG"), 0, 2);
    // Dropping the table makes the rate query itself fail, which an unknown state would not do.
    modulo().conexao().executar(QStringLiteral("DROP TABLE Estado"));
    TLinhaProduto p = produtoDeTeste(1, QStringLiteral("010"));
    p.MVAST = 40;
    QString motivo;
    EXPECT_FALSE(c().construir(p, QStringLiteral("1"), QStringLiteral("10,00"), QStringLiteral("6403"), &motivo));
    EXPECT_FALSE(motivo.isEmpty());
    // The refusal must leave no half-built item in the document.
    EXPECT_EQ(c().quantidadeDeItens(), 0);
}

// The settings pile up from one expectation to the next. The empty result needs regime R together
// with natureza 7 and CFOP 1152, and the final 08 keeps those and changes tipoLancamento alone.
TEST_P(CstDoItem, PisCofinsPorRegime) {
    c().nfe(2, 1);
    c().destinatario(QStringLiteral("SP"));
    TCstItem cst(*c().ctx);
    TLinhaProduto p = produtoDeTeste(1);
    p.cstPIS = QStringLiteral("05");
    c().produtoAtual = p;
    c().ctx->produto = &c().produtoAtual;
    item._isProduto = true;
    c().config.vTipoEmpresa = QStringLiteral("R");
    EXPECT_EQ(cst.definirCstPisCofins(item), QStringLiteral("75"));
    c().config.vTipoEmpresa = QStringLiteral("N");
    EXPECT_EQ(cst.definirCstPisCofins(item), QStringLiteral("99"));
    c().opcoes.natureza = 7;
    item._CFOP = QStringLiteral("1152");
    EXPECT_EQ(cst.definirCstPisCofins(item), QStringLiteral("98"));
    c().config.vTipoEmpresa = QStringLiteral("R");
    EXPECT_EQ(cst.definirCstPisCofins(item), QString());
    c().opcoes.tipoLancamento = 0;
    EXPECT_EQ(cst.definirCstPisCofins(item), QStringLiteral("08"));
}

TEST_P(CstDoItem, CreditoDoSimplesParaConsumidorFinalEZero) {
    c().simples();
    c().nfe();
    c().destinatario(QStringLiteral("SP"), 1, 1, QStringLiteral("9"), QStringLiteral("PFSEMIE"));
    TLinhaProduto p = produtoDeTeste(1, QStringLiteral("0101"));
    // The product does carry a credit rate, so the zero below can only come from who the recipient
    // is.
    p.AliqCredSN = 3;
    c().produtoAtual = p;
    c().ctx->produto = &c().produtoAtual;
    EXPECT_DOUBLE_EQ(TCstItem(*c().ctx).retornarAliquotaCreditoSN(), 0);
}

// The issuer's ST registration in the recipient's state goes on a sale note
// only when the document carries ST or the destination's shares.
TEST_P(CstDoItem, InscricaoDoSubstitutoSoComImpostoDoDestino) {
    executar(QStringLiteral("UPDATE Estado SET dsInscriEstadContribSubstituto = '12.345.678-9' WHERE dsUF = 'RJ'"));
    c().nfe();
    c().destinatario(QStringLiteral("RJ"));
    TCstItem cst(*c().ctx);
    // This is a reference to the sale's own pointer, so the totals created next are the ones cst
    // sees through the context.
    auto& totais = c().ctx->venda.totaisNF;
    totais = std::make_unique<TImpostosNF>();
    EXPECT_TRUE(cst.getIESubstitutoTributario().isEmpty());

    totais->_vFCPUFDest_Opc = Currency::deDouble(0.01);
    // One cent of the destination's share is enough. The registration is stored with dots and a
    // dash and comes back as digits only.
    EXPECT_EQ(cst.getIESubstitutoTributario(), QStringLiteral("123456789"));

    // not a sale note: nothing
    c().opcoes.natureza = 1;
    // The share is still in the totals here, so the empty answer is due to the nature of the
    // operation.
    EXPECT_TRUE(cst.getIESubstitutoTributario().isEmpty());
    c().opcoes.natureza = 0;

    // a state without the registration
    totais->_vFCPUFDest_Opc = Currency();
    totais->_vIcmsSTProdutos = Currency::deDouble(3.5);
    c().destinatario(QStringLiteral("SP"));
    // The registration was written to the RJ row at the start; SP has none to return, even with an
    // ST amount in the totals.
    EXPECT_TRUE(cst.getIESubstitutoTributario().isEmpty());
}

// The sum of a stored launch's items: services only on a service note, every
// item not cancelled ("C") otherwise.
TEST_P(CstDoItem, ValorDosItensDeUmLancamento) {
    // The rows are literals, so no table is needed. For a service note the lines S and " s" count:
    // 2 x 10,50 + 1 x 0,30 = 21,30, the flag being read without regard to blanks or case.
    // Otherwise N joins them with 0,75 x 7,99 = 5,9925, which makes 27,2925: the line is not
    // rounded to cents. The 100,00 of the C line stays out of both sums.
    const QString linhas = QStringLiteral(
        "SELECT 'S' AS dsFlag, 2.0 AS nrQtd, 10.5 AS vlUnitario_bruto "
        "UNION ALL SELECT 'N', 0.75, 7.99 "
        "UNION ALL SELECT 'C', 1.0, 100.0 "
        "UNION ALL SELECT ' s', 1.0, 0.3");
    struct Caso {
        bool servico;
        double esperado;
    } casos[] = {{true, 21.3}, {false, 27.2925}};
    for (const Caso& caso : casos) {
        // A new query for each case, so that both sums start from the first row.
        db::Query q(modulo().conexao());
        q.setSQL(linhas);
        q.open();
        EXPECT_EQ(getValorItensLancamento(q, caso.servico), Currency::deDouble(caso.esperado)) << caso.servico;
    }
}

// TEST_P cases have no parameter of their own; this supplies the databases they run on, and
// without it they would not run.
INSTANCIAR_EM_CADA_BANCO(CstDoItem);

// --- CFOP --------------------------------------------------------------------------------------------

class CfopDoItem : public TesteDeItem {
protected:
    // Returns the CFOP decided for the product and CST. The decision answers through its output
    // argument, which starts empty, so a case with no CFOP reaches the test as an empty text.
    QString cfop(TLinhaProduto p, const QString& cst) {
        c().produtoAtual = p;
        c().ctx->produto = &c().produtoAtual;
        QString saida;
        TCfopItem(*c().ctx).definirCfopItem(cst, saida);
        return saida;
    }
};

TEST_P(CfopDoItem, AbaDeVenda) {
    TLinhaProduto p = produtoDeTeste(1);
    p.dsCFOPD = QStringLiteral("5403");
    c().simples();
    // Under the Simples the product's own 5403 is passed over for 5405; in the normal regime below
    // it is used, and 5405 returns once the product has none.
    EXPECT_EQ(cfop(p, QStringLiteral("0500")), QStringLiteral("5405"));
    c().config.vTipoEmpresa = QStringLiteral("N");
    EXPECT_EQ(cfop(p, QStringLiteral("060")), QStringLiteral("5403"));
    p.dsCFOPD.clear();
    EXPECT_EQ(cfop(p, QStringLiteral("060")), QStringLiteral("5405"));
    EXPECT_EQ(cfop(p, QStringLiteral("000")), QStringLiteral("5102"));
    p.Fabricacao = QStringLiteral("P");
    c().destinatario(QStringLiteral("BA"), 0, 2);
    // The recipient is in another state and the CFOP still starts with 5: on the sale tab the
    // state does not change it, whereas the NF-e test below gets codes starting with 6. The
    // product's own manufacture is what turns 5102 into 5101.
    EXPECT_EQ(cfop(p, QStringLiteral("000")), QStringLiteral("5101"));
}

TEST_P(CfopDoItem, NotaFiscalEletronica) {
    TLinhaProduto revenda = produtoDeTeste(1);
    TLinhaProduto propria = produtoDeTeste(2);
    propria.Fabricacao = QStringLiteral("P");
    c().nfe();
    c().consumidorFinalInterestadual(QStringLiteral("BA"));
    // For a final consumer in another state the CST 010 does not lead to an ST code: resale gives
    // 6108 and own manufacture 6107.
    EXPECT_EQ(cfop(revenda, QStringLiteral("010")), QStringLiteral("6108"));
    EXPECT_EQ(cfop(propria, QStringLiteral("010")), QStringLiteral("6107"));

    c().destinatario(QStringLiteral("SP"));
    EXPECT_EQ(cfop(revenda, QStringLiteral("010")), QStringLiteral("5403"));
    // A 090 or 0900 does not say by itself whether there is ST, so the note's option decides: 5403
    // with it on, 5102 with it off.
    EXPECT_EQ(cfop(revenda, QStringLiteral("090")), QStringLiteral("5102"));
    c().opcoes.chkCalcularST = true;
    EXPECT_EQ(cfop(revenda, QStringLiteral("090")), QStringLiteral("5403"));
    EXPECT_EQ(cfop(revenda, QStringLiteral("0900")), QStringLiteral("5403"));
    c().opcoes.chkCalcularST = false;
    EXPECT_EQ(cfop(revenda, QStringLiteral("0900")), QStringLiteral("5102"));
    c().venda.alterarCfopQuandise = true;
    EXPECT_EQ(cfop(revenda, QStringLiteral("000")), QStringLiteral("5106"));
    c().venda.alterarCfopQuandise = false;

    c().opcoes.tipoLancamento = 0;
    EXPECT_EQ(cfop(revenda, QStringLiteral("000")), QStringLiteral("5929"));

    // customer returns by the product's CST
    c().opcoes.tipoLancamento = 2;
    c().opcoes.natureza = 1;
    revenda.cstICMS = QStringLiteral("060");
    // The product's CST is changed together with the argument in these returns. The first digit
    // follows the recipient's state: 1411 inside, 2411 outside.
    EXPECT_EQ(cfop(revenda, QStringLiteral("060")), QStringLiteral("1411"));
    c().destinatario(QStringLiteral("BA"), 0, 2);
    revenda.cstICMS = QStringLiteral("0500");
    EXPECT_EQ(cfop(revenda, QStringLiteral("0500")), QStringLiteral("2411"));
    revenda.cstICMS = QStringLiteral("000");
    EXPECT_EQ(cfop(revenda, QStringLiteral("000")), QStringLiteral("2202"));

    // "Saída p/ Conserto": no CFOP, the caller asks
    c().opcoes.natureza = 4;
    EXPECT_EQ(cfop(revenda, QStringLiteral("000")), QString());
}

// The selector's answer is validated on confirm; a remembered CFOP answers
// the next item of the same situation without a dialog.
TEST_P(CfopDoItem, SeletorValidaELembra) {
    c().nfe(2, 4);
    c().destinatario(QStringLiteral("SP"));
    ui::RoteiroAtivo roteiro;
    TCfopItem cfops(*c().ctx);
    QStringList digitados = {QStringLiteral("6102"), QStringLiteral("5949")};
    int aberturas = 0;
    // Plays the operator. The selector is modal and holds the call that opens it, so this runs
    // from a timer and tries again every 10 ms until the form is up. It is a named std::function
    // because it has to pass itself to the next timer.
    std::function<void()> operar = [&] {
        auto* form = qobject_cast<TFormCFOP*>(QApplication::activeModalWidget());
        if (!form) {
            QTimer::singleShot(10, operar);
            return;
        }
        ++aberturas;
        EXPECT_EQ(form->edtCstIcms->text(), QStringLiteral("000"));
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        for (const QString& digitado : digitados) {
            form->edtCfop->clear();
            QTest::keyClicks(form->edtCfop, digitado);
            // F2 confirms. The first code, 6102, is refused for a recipient in the same state and
            // leaves the form open for the second, 5949, which closes it.
            QTest::keyClick(form->edtCfop, Qt::Key_F2);
        }
        if (form->isVisible()) {
            ADD_FAILURE() << "o seletor não fechou";
            // A form left open would hold the modal call and hang the test, so the failure is
            // recorded and the form closed by force.
            form->done(QDialog::Rejected);
        }
    };
    // Has to be queued before the call below, which does not return until the form closes.
    QTimer::singleShot(0, operar);
    QString saida;
    cfops.solicitarCfopItem(QStringLiteral("1"), QStringLiteral("ARROZ"), QStringLiteral("000"), saida);
    EXPECT_EQ(saida, QStringLiteral("5949"));
    EXPECT_EQ(aberturas, 1);
    ASSERT_EQ(roteiro.mostradas().size(), 2u);  // validarCFOP's box and the selector's repetition
    EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("Não é permitido usar este CFOP em operações estaduais."));
    ASSERT_TRUE(c().venda.listaDeCFOP);
    ASSERT_EQ(c().venda.listaDeCFOP->Count(), 1);
    // The selector's repeat box was left as it opened, ticked; that is what lets this entry answer
    // the next item.
    EXPECT_TRUE(c().venda.listaDeCFOP->Items(0)->_repetir);

    QString proximo;
    // No operator is queued this time: the answer must come from the entry kept for CST 000, since
    // a dialog would find nobody to close it.
    cfops.solicitarCfopItem(QStringLiteral("2"), QStringLiteral("FEIJAO"), QStringLiteral("000"), proximo);
    EXPECT_EQ(proximo, QStringLiteral("5949"));
    EXPECT_EQ(aberturas, 1);
}

TEST_P(CfopDoItem, SeletorSemRepetirPerguntaDeNovo) {
    c().nfe(2, 4);
    c().destinatario(QStringLiteral("SP"));
    ui::RoteiroAtivo roteiro;
    TCfopItem cfops(*c().ctx);
    int aberturas = 0;
    std::function<void()> operar = [&] {
        auto* form = qobject_cast<TFormCFOP*>(QApplication::activeModalWidget());
        if (!form) {
            QTimer::singleShot(10, operar);
            return;
        }
        ++aberturas;
        // Unticking the box is the difference from the test above: the answer then serves this
        // item alone.
        form->CheckBox1->setChecked(false);
        form->edtCfop->setText(QStringLiteral("5102"));
        form->btnConfirmarC->click();
        if (form->isVisible()) {
            ADD_FAILURE() << "o seletor não fechou";
            form->done(QDialog::Rejected);
        }
    };
    QTimer::singleShot(0, operar);
    QString saida;
    cfops.solicitarCfopItem(QStringLiteral("1"), QStringLiteral("ARROZ"), QStringLiteral("000"), saida);
    // The timer fires once, so the second dialog needs its own.
    QTimer::singleShot(0, operar);
    cfops.solicitarCfopItem(QStringLiteral("2"), QStringLiteral("FEIJAO"), QStringLiteral("000"), saida);
    EXPECT_EQ(aberturas, 2);
    EXPECT_EQ(saida, QStringLiteral("5102"));
    // Both answers are in the list even though neither may be repeated; being listed is not enough
    // to answer a later item.
    EXPECT_EQ(c().venda.listaDeCFOP->Count(), 2);
    EXPECT_TRUE(roteiro.mostradas().empty());
}

INSTANCIAR_EM_CADA_BANCO(CfopDoItem);

} // namespace

} // namespace arquivo_CstCfopItemTest
