// The proposed additional-data text of an NF-e on fixtures: placeholders,
// one observation per situation code with its total, the coupon note in
// singular and plural, the 4 % text, the Simples credit lines, the hospital
// lines and the approximate-taxes text. The two database look-ups run on
// both engines.

#include <gtest/gtest.h>

#include "core/NotaEletronica.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "fiscal/DadosAdicionaisNFe.h"
#include "tests/fixtures/ModuloDeTeste.h"

#include <QHash>
#include <QSet>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_DadosAdicionaisNFeTest {

namespace {

// Each test builds a note in memory, asks for its additional-data text and compares the lines that
// come back, in their order. The note's parts belong to the DadosAdicionais fixture: the helpers
// fill them, a test adjusts them, and montar() links them into the input and runs the generator.
// The look-ups the generator needs are answered from memory here, so those tests touch no
// database. The approximate-taxes text and the signature are free functions, called directly on
// the same parts. The real look-ups have a fixture of their own at the end, run against a
// database.
class ConsultasFalsas : public IConsultasDadosAdicionais {
public:
    // An unregistered code gives an empty name, since QHash::value returns a default QString, so a
    // test registers only the people it expects to see.
    QString nomeDaPessoa(const QString& codigo) override { return nomes.value(codigo); }
    QStringList codigosCST() override { return codigos; }
    QString ieSubstitutoTributario() override { return QStringLiteral("24123456"); }
    QHash<QString, QString> nomes;
    QStringList codigos{QStringLiteral("000"), QStringLiteral("020"), QStringLiteral("040"), QStringLiteral("060"),
                        QStringLiteral("0101"), QStringLiteral("0500"), QStringLiteral("0102")};
};

// A note in SE (the issuer's state) to a company of the same state.
class DadosAdicionais : public ::testing::Test {
protected:
    // Only the items, totals and recipient exist from the start. The messages, coupons, orders,
    // pre-sales and hospital data stay null until a test creates them, so the tests also cover a
    // note without those parts.
    void SetUp() override {
        itens = std::make_unique<TLista<TItemNF>>();
        totais = TImpostosNF::Novo();
        destinatario(QStringLiteral("SE"), QStringLiteral("PJCOMIE"));
        e.vEstado = QStringLiteral("SE");
        e.vTipoNF = QStringLiteral("1");
        e.vTipoEmpresa = QStringLiteral("N");
    }

    // Replaces the recipient and destroys the one before it, so a pointer already stored in e.dest
    // is stale until montar() links the new one. The state registration is filled whatever the
    // type, even for PFSEMIE.
    void destinatario(const QString& uf, const QString& tipo) {
        DadosDestinatario d;
        d.codigo = QStringLiteral("3");
        d.UF = uf;
        d.IE = QStringLiteral("123456789");
        d.indIEDest = QStringLiteral("1");
        d.tipoDestinatario = tipo;
        dest = TDestinatario2G::NovoDestinatario(d);
    }

    // Adds an item numbered from 1 in order of insertion. The origin is the first digit of the
    // code, so "060" gives "0". The list owns the item; the returned pointer is for setting
    // further fields and dies when a test replaces the list.
    TItemNF* item(const QString& cst, double total, bool produto = true) {
        auto i = TItemNF::Novo();
        i->_numeroItem = itens->Count() + 1;
        i->_codigo = QString::number(i->_numeroItem);
        i->_CST_ICMS = cst;
        i->_Orig_ICMS = cst.left(1);
        i->_precoTotal = Currency::deDouble(total);
        i->_quantidade = 1;
        i->_isProduto = produto;
        return itens->Add(std::move(i));
    }

    // Links all the parts again on each call, because tests replace the owning pointers between
    // calls and the input would otherwise keep addresses of destroyed objects. The generator is
    // new each time, but the input and the lists are not: whatever a call changes in them is still
    // there for the next.
    QStringList montar() {
        e.itens = itens.get();
        e.totais = totais.get();
        e.dest = dest.get();
        e.mensagensNCM = mensagens.get();
        e.cupons = cupons.get();
        e.pedidos = pedidos.get();
        e.prevendas = prevendas.get();
        e.hospitalar = hospitalar.get();
        TDadosAdicionaisNFe d(e, consultas);
        return d.montarDadosAdicionais();
    }

    // These own the note's parts, while the input below receives bare pointers from get(). A part
    // must therefore outlive the calls that read it through the input.
    std::unique_ptr<TLista<TItemNF>> itens;
    std::unique_ptr<TImpostosNF> totais;
    std::unique_ptr<TDestinatario2G> dest;
    std::unique_ptr<TLista<TMensagemNCM>> mensagens;
    std::unique_ptr<TLista<TCupomFiscal>> cupons;
    std::unique_ptr<TLista<TPedido>> pedidos;
    std::unique_ptr<TLista<TPrevenda>> prevendas;
    std::unique_ptr<THospitalar> hospitalar;
    EntradaDadosAdicionais e;
    ConsultasFalsas consultas;
};

TEST_F(DadosAdicionais, MarcadoresDaMensagemDoNcmTrocadosPelosTotais) {
    TItemNF* i = item(QStringLiteral("000"), 100);
    // This code, not the NCM text, ties an item to its message: 7 matches the first message below
    // and nothing matches 8.
    i->_codigo_NCM = 7;
    totais->_vTotalNF = Currency::deDouble(1234.5);
    totais->_vIcmsProdutos = Currency::deDouble(18);
    totais->_vTotalProdutos = Currency::deDouble(100);
    totais->_vIpiProdutos = Currency::deDouble(5.25);
    totais->_vBcIcmsProdutos = Currency::deDouble(99.999);
    totais->_vDesconto = Currency::deDouble(0.1);
    mensagens = std::make_unique<TLista<TMensagemNCM>>();
    auto m = TMensagemNCM::Novo();
    m->codigo = 7;
    m->observacao_NCM = QStringLiteral("T @1 I @2 P @3 IPI @4 BC @5 D @9 e de novo @1");
    mensagens->Add(std::move(m));
    auto outra = TMensagemNCM::Novo();
    outra->codigo = 8;  // no item of this NCM: it leaves the list
    outra->observacao_NCM = QStringLiteral("não aparece");
    mensagens->Add(std::move(outra));

    // Both @1 are replaced, amounts carry a decimal comma and no thousands separator, and 99.999
    // is rounded to 100,00 at two places.
    EXPECT_EQ(montar(), QStringList{QStringLiteral("T 1234,50 I 18,00 P 100,00 IPI 5,25 BC 100,00 D 0,10 e de novo 1234,50")});
    // The call prunes the caller's own list: the message with code 8 is gone from it afterwards,
    // not merely left out of the text.
    EXPECT_EQ(mensagens->Count(), 1);
}

TEST_F(DadosAdicionais, UmaObservacaoPorCstComOTotalDoCodigo) {
    // Two items with the same code and text must give one line with their sum, 10 + 15,50 = 25,50.
    // The service of 100 added further down has the same code; were it counted, the total would be
    // 125,50.
    for (TItemNF* i : {item(QStringLiteral("020"), 10), item(QStringLiteral("020"), 15.5)})
        i->_observacao_CST_ICMS = QStringLiteral("Base reduzida, total @6 do CST");
    item(QStringLiteral("040"), 7)->_observacao_CST_ICMS = QStringLiteral("Isento: @6 e @6");
    item(QStringLiteral("060"), 3)->_observacao_CST_ICMS = QStringLiteral("   ");  // blank: nothing
    item(QStringLiteral("020"), 100, false)->_observacao_CST_ICMS = QStringLiteral("serviço: não conta");

    const QStringList linhas = montar();
    // Only the first "@6" of a text takes the total.
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("Base reduzida, total 25,50 do CST"), QStringLiteral("Isento: 7,00 e @6")}));

    // Another nature than a sale note adds none of them.
    e.natureza = 1;
    EXPECT_TRUE(montar().isEmpty());
}

TEST_F(DadosAdicionais, CuponsNoSingularENoPlural) {
    struct Caso {
        QStringList numeros;
        QString linha;
    };
    // The number of coupons does not decide the wording in these cases: a single six-digit number
    // reads like the three six-digit ones, and the seven-digit number gets the form with "(s)".
    const Caso casos[] = {
        {{QStringLiteral("000123"), QStringLiteral("000124"), QStringLiteral("000125")},
         QStringLiteral(" Impostos pagos nos cupons fiscais / NFC-e de número:  000123, 000124, 000125")},
        {{QStringLiteral("0001234")},
         QStringLiteral(" Impostos pagos no(s) cupom(ns) fiscal(is) / NFC-e de número:  0001234")},
        {{QStringLiteral("000123")}, QStringLiteral(" Impostos pagos nos cupons fiscais / NFC-e de número:  000123")},
    };
    // One item without an observation serves all the cases, which leaves the coupon line as the
    // only text expected.
    item(QStringLiteral("000"), 10);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.numeros.join(QLatin1Char(',')).toStdString());
        // A new list for each case; otherwise the numbers of the case before would be joined to
        // this one's.
        cupons = std::make_unique<TLista<TCupomFiscal>>();
        for (const QString& n : c.numeros) {
            auto cupom = TCupomFiscal::Novo();
            cupom->_numero = n;
            cupons->Add(std::move(cupom));
        }
        EXPECT_EQ(montar(), QStringList{c.linha});
    }
}

TEST_F(DadosAdicionais, QuatroPorCentoDaSomaDosItensCst60) {
    e.perfil.obsAliquota4EDifalAlagoas = true;
    destinatario(QStringLiteral("SE"), QStringLiteral("PFSEMIE"));
    item(QStringLiteral("060"), 100);
    item(QStringLiteral("060"), 50);
    item(QStringLiteral("000"), 1000);  // other codes do not count
    const QStringList linhas = montar();
    ASSERT_FALSE(linhas.isEmpty());
    // 4 % of 100 + 50 is 6,00. With the item of 1000 counted it would be 46,00.
    EXPECT_EQ(linhas.first(), QStringLiteral(" ALIQUOTA DE ICMS DE 4% CONF. CLAUSULA 2ª INCISO II DO TERMO DE ACORDO "
                                             "2614/10631-0,NO VALOR DE R$ 6,00"));

    // Without CST 60 items the line is there, empty; to Alagoas the DIFAL note.
    itens = std::make_unique<TLista<TItemNF>>();
    item(QStringLiteral("000"), 10);
    EXPECT_EQ(montar(), QStringList{QString()});
    destinatario(QStringLiteral("AL"), QStringLiteral("PJCOMIE"));
    // The registration in the text is the one the in-memory look-up returns. For this recipient
    // the DIFAL note stands alone, without the empty line of the case above.
    EXPECT_EQ(montar(), QStringList{QStringLiteral("Inscrição estadual em Alagoas: 24123456. O ICMS DIFAL será "
                                                   "recolhido apuração no mês subsequente. ")});
}

TEST_F(DadosAdicionais, LinhasDoCreditoDoSimples) {
    struct Caso {
        const char* nome;
        QString cstComObservacao;  // a third item with an observation, or none
        bool linhas;
    };
    // An observation on a 0101 or 0500 item takes the place of the two fixed credit lines; one on
    // a 0102 item appears together with them.
    const Caso casos[] = {
        {"credito", QString(), true},
        {"CSOSN 102 com observação", QStringLiteral("0102"), true},
        {"CSOSN 101 com observação desliga", QStringLiteral("0101"), false},
        {"CSOSN 500 com observação desliga", QStringLiteral("0500"), false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        itens = std::make_unique<TLista<TItemNF>>();
        TItemNF* a = item(QStringLiteral("0101"), 100);
        a->_vCredICMSSN = Currency::deDouble(1.25);
        a->_pCredSN = 1.25;
        TItemNF* b = item(QStringLiteral("0101"), 200);
        b->_vCredICMSSN = Currency::deDouble(2.5);
        b->_pCredSN = 1.5;  // the last item's rate counts
        // This item comes after the two with credit and sets no credit or rate of its own. The
        // text must still show 1,50%, so the rate is that of the last credit item, not simply of
        // the last item in the list.
        if (!c.cstComObservacao.isEmpty())
            item(c.cstComObservacao, 10)->_observacao_CST_ICMS = QStringLiteral("Crédito @7 a @8%");
        const QStringList linhas = montar();
        // The credit is the sum over the items, 1,25 + 2,50 = 3,75, while the rate is neither
        // summed nor averaged.
        const QStringList credito{
            QStringLiteral(" Permite o aproveitamenteo do crédito de ICMS no valor de R$ 3,75"),
            QStringLiteral(" Correspondente à alíquota de 1,50%, nos termos do art. 23 da Lei Complementar n° 123, de 2006")};
        if (c.linhas) {
            ASSERT_GE(linhas.size(), 2);
            // The two lines close the text, so they are taken from the end; an observation line,
            // when there is one, comes before them.
            EXPECT_EQ(linhas.mid(linhas.size() - 2), credito);
        } else {
            EXPECT_FALSE(linhas.contains(credito.first()));
        }
        if (!c.cstComObservacao.isEmpty()) {
            // @7 takes the credit of the whole note and @8 its rate, and this holds whether or not
            // the fixed lines are printed.
            EXPECT_TRUE(linhas.contains(QStringLiteral("Crédito 3,75 a 1,50%")));
        }
    }
}

TEST_F(DadosAdicionais, DadosHospitalaresENomesDasPessoas) {
    e.tipoAtividade = QStringLiteral("H");
    // The hospital data holds only the codes of the doctor and the health plan; their names reach
    // the text through the look-up, so both must be registered here.
    consultas.nomes.insert(QStringLiteral("40"), QStringLiteral("DR. SILVA"));
    consultas.nomes.insert(QStringLiteral("41"), QStringLiteral("PLANO BOM"));
    hospitalar = THospitalar::Novo();
    hospitalar->_nomePaciente = QStringLiteral("MARIA");
    hospitalar->_codigoMedico = QStringLiteral("40");
    hospitalar->_codigoConvenio = QStringLiteral("41");
    hospitalar->_dataUsoMaterial = QDateTime(QDate(2024, 3, 5), QTime(0, 0));
    item(QStringLiteral("000"), 10);
    EXPECT_EQ(montar(), (QStringList{QStringLiteral(" Paciente: MARIA"), QStringLiteral(" Médico..: DR. SILVA"),
                                     QStringLiteral(" Convênio: PLANO BOM"),
                                     QStringLiteral(" Data de uso material: 05/03/2024")}));
    // A date up to 01/01/2015 is not printed.
    hospitalar->_dataUsoMaterial = QDateTime(QDate(2015, 1, 1), QTime(0, 0));
    EXPECT_EQ(montar().size(), 3);
}

TEST_F(DadosAdicionais, ObservacaoDoPedidoOuDaPrevenda) {
    item(QStringLiteral("000"), 10);
    pedidos = std::make_unique<TLista<TPedido>>();
    auto p = TPedido::Novo();
    p->_observacao = QStringLiteral("ENTREGAR NA OBRA");
    pedidos->Add(std::move(p));
    prevendas = std::make_unique<TLista<TPrevenda>>();
    auto pv = TPrevenda::Novo();
    pv->_observacao = QStringLiteral("OBS DA PRE-VENDA");
    prevendas->Add(std::move(pv));
    // With both observations present only one is used: the order's by default, the pre-sale's in
    // its place once the profile option is set. A service note gets neither.
    EXPECT_EQ(montar(), QStringList{QStringLiteral("ENTREGAR NA OBRA")});
    e.perfil.obsObservacaoDaPrevenda = true;
    EXPECT_EQ(montar(), QStringList{QStringLiteral("OBS DA PRE-VENDA")});
    e.notaServico = true;
    EXPECT_TRUE(montar().isEmpty());
}

TEST_F(DadosAdicionais, TextosDoDistribuidorUmaVezCada) {
    e.tipoAtividade = QStringLiteral("D");
    // The pair of items is added twice so that a text repeated per item would show up as extra
    // lines.
    for (int k = 0; k < 2; ++k) {
        item(QStringLiteral("020"), 10)->_nomeGrupo = QStringLiteral("IMPLEMENTOS AGRICOLA");
        item(QStringLiteral("040"), 82);
    }
    destinatario(QStringLiteral("BA"), QStringLiteral("PJCOMIE"));
    e.vEstado = QStringLiteral("BA");
    itens->Items(1)->_codigoFCI = QStringLiteral("1");  // exempt goods to BA
    const QStringList linhas = montar();
    // The two 040 items add up to 164,00, which is the net value. The gross is 164 / 0,82 = 200,00
    // and the 18 % deducted from it is 36,00. Only one of the two carries the FCI code, yet both
    // are in the amount.
    EXPECT_EQ(linhas, (QStringList{
                          QStringLiteral(" Base de cálculo reduzida conforme RICMS/SE anexo II item 5"),
                          QStringLiteral(" Redução do Icms conforme convenio 100/97 prorrogado pelo convenio 21/2002"),
                          QStringLiteral(" Valor das Mercadorias Isentas R$ 200,00 Icms deduzido 18 % R$ 36,00 Vl "
                                         "Liquido R$ 164,00 Anexo I Tabela II item 2 do RICMS"),
                      }));
    e.perfil.obsSemReducaoConvenio100 = true;
    e.perfil.obsIsencaoArt20 = true;
    // With both options on, two lines remain of the three, the last ending in the article 20 text.
    const QStringList outras = montar();
    ASSERT_EQ(outras.size(), 2);
    EXPECT_TRUE(outras.last().endsWith(QStringLiteral(" Isento de ICMS conforme art. 20 do RICMS")));
}

TEST_F(DadosAdicionais, TextoDosTributosAproximados) {
    totais->_vIssqnServicos = Currency::deDouble(1.5);
    totais->_vTotalNF = Currency::deDouble(100);
    item(QStringLiteral("000"), 100)->_NCM = QStringLiteral("84713012");
    // Without a rate table the amount is just the tax in the totals: 1,50 over a note of 100,00
    // gives 1,50%.
    EXPECT_EQ(retornarTextoTributosAproximados(totais.get(), itens.get(), nullptr),
              QStringLiteral("Val Aprox Tributos (Lei Federal 12.741/2012) R$ 1,50 (1,50%) Fonte: IBPT"));
    // The percentage is cut, not rounded: 1/3 of 3,00 % ...
    totais->_vIssqnServicos = Currency::deDouble(1);
    totais->_vTotalNF = Currency::deDouble(30);
    EXPECT_EQ(retornarTextoTributosAproximados(totais.get(), itens.get(), nullptr),
              QStringLiteral("Val Aprox Tributos (Lei Federal 12.741/2012) R$ 1,00 (3,33%) Fonte: IBPT"));
    // A note total of zero gives no text at all, as there is nothing to take a percentage of.
    totais->_vTotalNF = Currency();
    EXPECT_TRUE(retornarTextoTributosAproximados(totais.get(), itens.get(), nullptr).isEmpty());

    // 15 % of 6,70 is 1,005: a half cent, rounded up on the decimal (the
    // double of 0,15 x 6,70 lies below the half and printed 1,00).
    TLista<TIBPT> ibpt;
    TIBPT* linha = ibpt.Add(TIBPT::Novo());
    // The table row has only the first four digits of the item's 84713012 and must still supply
    // its rate.
    linha->_NCM = QStringLiteral("8471");
    linha->_aliquotaNacionalFederal = 15;
    totais->_vIssqnServicos = Currency();
    // deBruto takes the amount in ten-thousandths, so 67000 is exactly 6,70 and no double is
    // involved in setting it up.
    totais->_vTotalNF = Currency::deBruto(67000);
    itens->Items(0)->_precoTotal = Currency::deBruto(67000);
    itens->Items(0)->_Orig_ICMS = QStringLiteral("0");
    // The percentage comes from the unrounded tax: 1,005 / 6,70 is 15,00%, whereas the printed
    // 1,01 would give 15,07%.
    EXPECT_EQ(retornarTextoTributosAproximados(totais.get(), itens.get(), &ibpt),
              QStringLiteral("Val Aprox Tributos (Lei Federal 12.741/2012) R$ 1,01 (15,00%) Fonte: IBPT"));
}

// The same input must give the same signature, and a change in an item's price or in the note's
// total must each give a new one. The two are changed one at a time, so neither can hide behind
// the other.
TEST_F(DadosAdicionais, AssinaturaMudaComItensETotais) {
    item(QStringLiteral("000"), 10);
    // Linked by hand because montar() is not called here. The later edits go through the same
    // objects, so the input sees them without being linked again.
    e.itens = itens.get();
    e.totais = totais.get();
    e.dest = dest.get();
    const QString antes = assinaturaDadosAdicionais(e);
    EXPECT_EQ(assinaturaDadosAdicionais(e), antes);
    itens->Items(0)->_precoTotal = Currency::deDouble(11);
    const QString preco = assinaturaDadosAdicionais(e);
    EXPECT_NE(preco, antes);
    totais->_vTotalNF = Currency::deDouble(11);
    EXPECT_NE(assinaturaDadosAdicionais(e), preco);
}

// --- the look-ups on the database ------------------------------------------------------------

class ConsultasDadosAdicionaisBanco : public TesteEmModulo {
protected:
    // The test needs a database with content: person 3 must exist for the update to change a row,
    // and the code list must not be empty.
    BancoDeTeste::Opcoes opcoesDoBanco() const override {
        BancoDeTeste::Opcoes o;
        o.demo = true;
        return o;
    }
};

TEST_P(ConsultasDadosAdicionaisBanco, NomeDaPessoaECodigosCst) {
    TConsultasDadosAdicionaisBanco c(modulo().conexao());
    // The apostrophe in the name is there on purpose; it goes in as a parameter and must be read
    // back unchanged.
    executar(QStringLiteral("update Pessoa set nmPessoa = :NOME where cdPessoa = 3"), {{"NOME", QStringLiteral("O'BRIEN LTDA")}});
    EXPECT_EQ(c.nomeDaPessoa(QStringLiteral("3")), QStringLiteral("O'BRIEN LTDA"));
    EXPECT_EQ(c.nomeDaPessoa(QStringLiteral(" 3 ")), QStringLiteral("O'BRIEN LTDA"));
    EXPECT_TRUE(c.nomeDaPessoa(QStringLiteral("999999")).isEmpty());
    // A code that is not a number finds nobody. Read as part of the SQL condition, this one would
    // match every person and return some name.
    EXPECT_TRUE(c.nomeDaPessoa(QStringLiteral("3' or '1'='1")).isEmpty());
    const QStringList codigos = c.codigosCST();
    EXPECT_FALSE(codigos.isEmpty());
    // A set drops duplicates, so equal sizes mean that no code is listed twice.
    EXPECT_EQ(codigos.size(), QSet<QString>(codigos.begin(), codigos.end()).size());
}

// A TEST_P runs only once it is instantiated; this gives the look-up test one run per database
// engine.
INSTANCIAR_EM_CADA_BANCO(ConsultasDadosAdicionaisBanco);

}  // namespace

} // namespace arquivo_DadosAdicionaisNFeTest
