// A whole sale on the real sale screen, from the keyboard only: the first
// item asks for the customer (CPF typed), a bar code, '+' with the weight of
// a serial scale (a pseudo-terminal), a scale label, '*' and the product
// search, a product with batches, F3 with and without the operator's
// permission, Ctrl+F10 and F4. After each step the grid, the item list, the
// totals and the bytes of both mirror files are checked against what the
// step must leave.

#include <gtest/gtest.h>

#include "core/Funcoes.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "platform/db/Query.h"
#include "devices/InterfaceBalanca.h"
#include "devices/PdvBAL.h"
#include "sale/store/EspelhoVenda.h"
#include "sale/dialogs/FrmConsultaProduto.h"
#include "sale/dialogs/FrmQuantidade.h"
#include "sale/dialogs/FrmSelecionarLote.h"
#include "tests/fixtures/EmuladorBalanca.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/CenarioTela.h"

#include <QCheckBox>
#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_VendaPontaAPontaTest {

namespace {

const QString ITENS = QStringLiteral("EspelhoKE.txt");
const QString DESTINATARIO = QStringLiteral("EspelhoKEDest.txt");

// The demo customer MARIA DA SILVA (person 2) and her CPF.
const QString CPF_MARIA = QStringLiteral("52998224725");

class VendaPontaAPonta : public TesteEmModulo {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        c = std::make_unique<CenarioTela>(pasta.path());
        // Batches are handled at entry.
        (*c)->chkLoteValidade->setChecked(true);
    }

    void TearDown() override {
        // The scale interface refers to the screen's component: it goes first.
        definirLeitorBalanca(nullptr);
        instalarBalanca(nullptr);
        c.reset();
        TesteEmModulo::TearDown();
    }

    // The first item of the sale: the customer is identified by her CPF.
    void primeiroItem(const QString& codigo) {
        Vigia v = c->identificarPorCpf(CPF_MARIA);
        c->ler(codigo);
        ASSERT_TRUE(v.rodou()) << "a identificação do destinatário não abriu";
        ASSERT_TRUE((*c)->dest);
        vendedor = (*c)->dest->_codigoVendedor;
    }

    // The recipient mirror after the identification: code | seller | kind |
    // CNPJ followed by CPF | name | buyer presence.
    QByteArray espelhoDaMaria() const {
        return CenarioTela::linhasWindows(
            {QStringLiteral("2|") + vendedor + QStringLiteral("|NFC-e|") + CPF_MARIA + QStringLiteral("|2-MARIA DA SILVA|1")});
    }

    // The sale's totals: the products total and the subtotal shown.
    void conferirTotal(qint64 dezMilesimos, const QString& subtotal) {
        ASSERT_TRUE((*c)->totaisNF);
        EXPECT_EQ((*c)->totaisNF->_vTotalProdutos, Currency::deBruto(dezMilesimos));
        EXPECT_EQ((*c)->edtSubTotalC->text(), subtotal);
        // Each line keeps four decimals; the products total adds the lines
        // rounded to the cent (half away from zero).
        Currency soma;
        for (const TItemNF* i : *(*c)->listaDeItensNF) {
            const qint64 bruto = i->_precoTotal.bruto();
            soma += Currency::deBruto((bruto + (bruto < 0 ? -50 : 50)) / 100 * 100);
        }
        EXPECT_EQ(soma, Currency::deBruto(dezMilesimos));
    }

    // Code, quantity and effective price of the live lines, in list order.
    QStringList itens() const {
        QStringList r;
        if ((*c)->listaDeItensNF)
            for (const TItemNF* i : *(*c)->listaDeItensNF)
                r << QString::number(i->_numeroItem) + QLatin1Char('|') + i->_codigo + QLatin1Char('|') +
                         floatParaTexto(i->_quantidade) + QLatin1Char('|') + floatParaTexto(i->_PrecoReal.paraDouble());
        return r;
    }

    struct Evento {
        QString dsEvento;
        int cdUsuario = 0;
    };
    QList<Evento> eventos() {
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select dsEvento, cdUsuario from LogEventos order by cdLogEvento"));
        q.open();
        QList<Evento> r;
        for (; !q.eof(); q.next())
            r << Evento{q.campo(QStringLiteral("dsEvento")).asString(), q.campo(QStringLiteral("cdUsuario")).asInteger()};
        return r;
    }

    QTemporaryDir pasta;
    std::unique_ptr<CenarioTela> c;
    QString vendedor;
};

const QByteArray STX("\x02");
const QByteArray ETX("\x03");

} // namespace

TEST_P(VendaPontaAPonta, ClienteCodigoDeBarrasBalancaEtiquetaEPesquisa) {
    // A bar code (EAN-13) asks for the customer first.
    ASSERT_NO_FATAL_FAILURE(primeiroItem(QStringLiteral("7899999000039")));
    EXPECT_EQ((*c)->dest->_CODIGO, QStringLiteral("2"));
    EXPECT_EQ((*c)->dest->_CPF, CPF_MARIA);
    // The recipient's name carries its code ("123-JOSE").
    EXPECT_EQ((*c)->dest->_xNome, QStringLiteral("2-MARIA DA SILVA"));
    // The demo sellers: JOAO VENDEDOR (4) and ANA CAIXA (5).
    EXPECT_TRUE(vendedor == u"4" || vendedor == u"5") << vendedor.toStdString();
    EXPECT_TRUE((*c)->isNFC);
    EXPECT_EQ(c->grade(), (QStringList{QStringLiteral("001|3|ARROZ TIPO 1 5KG|UN|1,000|24,90|24,90|"),
                                       QStringLiteral("|||||||")}));
    conferirTotal(249000, QStringLiteral("R$ 24,90"));
    EXPECT_EQ(c->bytes(DESTINATARIO), espelhoDaMaria());
    EXPECT_EQ(c->bytes(ITENS), CenarioTela::linhasWindows({QStringLiteral("1|3|1|24,9")}));

    // '+': the scale on the pseudo-terminal weighs 0,735 kg; Enter takes it
    // and the next code is sold by that weight.
    EmuladorBalanca emulador;
    emulador.responderAoEnq({STX + "00735" + ETX});
    (*c)->marcaBalanca = QStringLiteral("FILIZOLA");
    (*c)->portaBalanca = emulador.porta();
    (*c)->velocidadePortaBalanca = QStringLiteral("9600");
    instalarBalancaPdv(*(*c)->PdvBAL, *c->tela);
    balanca().configurarETestar();
    {
        QString pesoLido;
        Vigia v = Vigia::quandoAbrir<TFrmQuantidade>([&pesoLido](TFrmQuantidade& d) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return d.EdtQuantidade->text() == u"0,735"; }, 10000));
            pesoLido = d.EdtQuantidade->text();
            QTest::keyClick(d.EdtQuantidade, Qt::Key_Return);
        });
        c->caractere('+');
        ASSERT_TRUE(v.rodou());
        EXPECT_EQ(pesoLido, QStringLiteral("0,735"));
    }
    EXPECT_EQ((*c)->edtQtdC->text(), QStringLiteral("0,735"));
    EXPECT_FALSE((*c)->PdvBAL->Ativo());
    c->ler(QStringLiteral("13"));
    EXPECT_EQ(c->linhaDaGrade(2), QStringLiteral("002|13|QUEIJO MUSSARELA KG|KG|0,735|49,90|36,68|"));
    // 0,735 x 49,90 = 36,6765: the line's total is 36,68.
    conferirTotal(249000 + 366800, QStringLiteral("R$ 61,58"));
    EXPECT_EQ(c->bytes(ITENS),
              CenarioTela::linhasWindows({QStringLiteral("1|3|1|24,9"), QStringLiteral("2|13|0,735|49,9")}));
    // The next code goes back to one unit.
    EXPECT_EQ((*c)->edtQtdC->text(), QStringLiteral("1"));

    // A scale label: "2", the product's 7-digit code (2000014), 1,250 kg and
    // the check digit.
    c->ler(QStringLiteral("2000014012509"));
    EXPECT_EQ(c->linhaDaGrade(3), QStringLiteral("003|14|BANANA PRATA KG|KG|1,250|6,99|8,74|"));
    // 1,250 x 6,99 = 8,7375: the line's total is 8,74.
    conferirTotal(249000 + 366800 + 87400, QStringLiteral("R$ 70,32"));
    EXPECT_EQ(c->bytes(ITENS), CenarioTela::linhasWindows({QStringLiteral("1|3|1|24,9"), QStringLiteral("2|13|0,735|49,9"),
                                                           QStringLiteral("3|14|1,25|6,99")}));

    // '*': the product search; part of a description typed, Enter hands the
    // product to the code field and Enter there sells it.
    {
        QStringList achados;
        Vigia v = Vigia::quandoAbrir<TFrmConsultaProduto>([&achados](TFrmConsultaProduto& f) {
            f.EdtConsulta->setFocus();
            QTest::keyClicks(f.EdtConsulta, QStringLiteral("CAFE T"));
            for (const TLinhaPesquisaProduto& l : f.linhas()) achados << l.nmproduto;
            QTest::keyClick(f.EdtConsulta, Qt::Key_Return);
        });
        c->caractere('*');
        ASSERT_TRUE(v.rodou());
        EXPECT_EQ(achados, QStringList{QStringLiteral("CAFE TORRADO E MOIDO 500G")});
    }
    EXPECT_EQ((*c)->edtCodigoC->text(), QStringLiteral("6"));
    EXPECT_EQ((*c)->edtPrecoC->text(), QStringLiteral("17,90"));
    c->tecla(Qt::Key_Return);
    EXPECT_EQ(c->linhaDaGrade(4), QStringLiteral("004|6|CAFE TORRADO E MOIDO 500G|UN|1,000|17,90|17,90|"));
    conferirTotal(249000 + 366800 + 87400 + 179000, QStringLiteral("R$ 88,22"));
    EXPECT_EQ(c->bytes(ITENS), CenarioTela::linhasWindows({QStringLiteral("1|3|1|24,9"), QStringLiteral("2|13|0,735|49,9"),
                                                           QStringLiteral("3|14|1,25|6,99"), QStringLiteral("4|6|1|17,9")}));
    EXPECT_EQ(itens(), (QStringList{QStringLiteral("1|3|1|24,9"), QStringLiteral("2|13|0,735|49,9"),
                                    QStringLiteral("3|14|1,25|6,99"), QStringLiteral("4|6|1|17,9")}));
    // The recipient mirror was written once, at the identification.
    EXPECT_EQ(c->bytes(DESTINATARIO), espelhoDaMaria());
    EXPECT_TRUE(c->textosMostrados().isEmpty()) << c->textosMostrados().join(QStringLiteral(" / ")).toStdString();
}

TEST_P(VendaPontaAPonta, LoteCancelamentosPrecoEF4) {
    ASSERT_NO_FATAL_FAILURE(primeiroItem(QStringLiteral("2")));   // AGUA MINERAL 500ML, 2,50

    // A product with batches: the batch form opens for the new line; the
    // first batch (the earliest expiry) is chosen with the arrow key, one
    // unit typed, F5 adds it and F2 confirms.
    {
        QStringList lotesOferecidos;
        Vigia v = Vigia::quandoAbrir<TFrmSelecionarLote>([&lotesOferecidos](TFrmSelecionarLote& f) {
            for (int i = 0; i < f.cbxLote->count(); ++i) lotesOferecidos << f.cbxLote->itemText(i);
            f.cbxLote->setFocus();
            QTest::keyClick(f.cbxLote, Qt::Key_Down);
            f.EdtQtdLote->setFocus();
            f.EdtQtdLote->selectAll();
            QTest::keyClicks(f.EdtQtdLote, QStringLiteral("1"));
            QTest::keyClick(f.EdtQtdLote, Qt::Key_F5);
            QTest::keyClick(f.cbxLote, Qt::Key_F2);
        });
        c->ler(QStringLiteral("8"));   // LEITE UHT INTEGRAL 1L, 5,49
        ASSERT_TRUE(v.rodou()) << "a seleção de lote não abriu";
        ASSERT_EQ(lotesOferecidos.size(), 2);
        EXPECT_TRUE(lotesOferecidos[0].startsWith(QStringLiteral("L2401 | 10/01/2024 | 10/07/2030 | 60")))
            << lotesOferecidos[0].toStdString();
        EXPECT_TRUE(lotesOferecidos[1].startsWith(QStringLiteral("L2402 | ")));
    }
    const TItemNF* leite = TItemNF::retonrarItemNF(2, (*c)->listaDeItensNF.get());
    ASSERT_NE(leite, nullptr);
    ASSERT_EQ(leite->_listaDeLoteValidade.Count(), 1);
    EXPECT_EQ(leite->_listaDeLoteValidade.Items(0)->_nLote, QStringLiteral("L2401"));
    EXPECT_DOUBLE_EQ(leite->_listaDeLoteValidade.Items(0)->_qLote, 1);

    c->ler(QStringLiteral("5"));   // ACUCAR REFINADO 1KG, 4,99
    EXPECT_EQ(c->grade(), (QStringList{QStringLiteral("001|2|AGUA MINERAL 500ML|UN|1,000|2,50|2,50|"),
                                       QStringLiteral("002|8|LEITE UHT INTEGRAL 1L|UN|1,000|5,49|5,49|"),
                                       QStringLiteral("003|5|ACUCAR REFINADO 1KG|UN|1,000|4,99|4,99|"),
                                       QStringLiteral("|||||||")}));
    conferirTotal(129800, QStringLiteral("R$ 12,98"));
    EXPECT_EQ(c->bytes(ITENS), CenarioTela::linhasWindows({QStringLiteral("1|2|1|2,5"), QStringLiteral("2|8|1|5,49|L2401|1|2024-01-10|2030-07-10"),
                                                           QStringLiteral("3|5|1|4,99")}));

    // The milk's line carries the batch chosen in the form.
    // F3 with permission 612: line 1 is cancelled; the mirror is rewritten
    // from the list, numbered from 1.
    c->permitir({permissao::CANCELAR_VENDA_OU_ITEM});
    c->respostas << QStringLiteral("1");
    c->tecla(Qt::Key_F3);
    EXPECT_EQ(c->perguntas, QStringList{QStringLiteral("Cancelamento de item")});
    EXPECT_EQ(c->linhaDaGrade(1), QStringLiteral("001|2|(Canc) AGUA MINERAL 500ML|UN|1,000|2,50|2,50|Cancelado"));
    conferirTotal(104800, QStringLiteral("R$ 10,48"));
    EXPECT_EQ(c->bytes(ITENS), CenarioTela::linhasWindows({QStringLiteral("1|8|1|5,49|L2401|1|2024-01-10|2030-07-10"), QStringLiteral("2|5|1|4,99")}));

    // F3 without it: the supervisor releases, line 3 is cancelled and the
    // log names the supervisor.
    c->permitir({});
    {
        Vigia v = c->supervisorLibera();
        c->respostas << QStringLiteral("3");
        c->tecla(Qt::Key_F3);
        ASSERT_TRUE(v.rodou()) << "a liberação não abriu";
    }
    EXPECT_EQ(c->tituloLiberacao, QStringLiteral("Liberação para Cancelamento de item"));
    EXPECT_EQ(c->linhaDaGrade(3), QStringLiteral("003|5|(Canc) ACUCAR REFINADO 1KG|UN|1,000|4,99|4,99|Cancelado"));
    conferirTotal(54900, QStringLiteral("R$ 5,49"));
    EXPECT_EQ(c->bytes(ITENS), CenarioTela::linhasWindows({QStringLiteral("1|8|1|5,49|L2401|1|2024-01-10|2030-07-10")}));
    {
        const QList<Evento> log = eventos();
        ASSERT_EQ(log.size(), 2);
        EXPECT_EQ(log[0].dsEvento, QStringLiteral("Cancelamento item 2-AGUA MINERAL 500ML"));
        EXPECT_EQ(log[0].cdUsuario, 5);
        EXPECT_EQ(log[1].dsEvento, QStringLiteral("Cancelamento item 5-ACUCAR REFINADO 1KG"));
        EXPECT_EQ(log[1].cdUsuario, 6);
    }

    // Ctrl+F10: line 2's price lowered to 5,00; the mirror carries the new
    // price, and the line's original price that Ctrl+F10 sets.
    c->permitir({permissao::ALTERAR_PRECO_ITEM, permissao::CANCELAR_VENDA_OU_ITEM});
    c->respostas << QStringLiteral("2") << QStringLiteral("5");
    c->tecla(Qt::Key_F10, Qt::ControlModifier);
    EXPECT_EQ(c->linhaDaGrade(2), QStringLiteral("002|8|LEITE UHT INTEGRAL 1L|UN|1,000|5,00|5,00|"));
    conferirTotal(50000, QStringLiteral("R$ 5,00"));
    EXPECT_EQ(c->bytes(ITENS),
              CenarioTela::linhasWindows({QStringLiteral("1|8|1|5|L2401|1|2024-01-10|2030-07-10|ORIGINAL|5")}));
    EXPECT_EQ(c->bytes(DESTINATARIO), espelhoDaMaria());

    // F4: "No" keeps the sale; "Yes" abandons it, the screen is reset and the
    // mirror files are gone.
    c->responder = [](const ui::Mensagem&) { return ui::Resposta::Nao; };
    c->tecla(Qt::Key_F4);
    EXPECT_EQ(c->textosMostrados().last(), QStringLiteral("Deseja cancelar este lançamento?"));
    EXPECT_EQ(itens(), QStringList{QStringLiteral("2|8|1|5")});
    EXPECT_TRUE(c->existe(ITENS));
    c->responder = [](const ui::Mensagem&) { return ui::Resposta::Sim; };
    c->tecla(Qt::Key_F4);
    EXPECT_FALSE((*c)->listaDeItensNF);
    EXPECT_FALSE((*c)->dest);
    EXPECT_EQ(c->grade(), QStringList{QStringLiteral("|||||||")});
    EXPECT_EQ((*c)->edtCaixaLivreC->text(), QStringLiteral("Caixa Livre"));
    EXPECT_EQ((*c)->edtSubTotalC->text(), QStringLiteral("R$ 0,00"));
    EXPECT_FALSE(c->existe(ITENS));
    EXPECT_FALSE(c->existe(DESTINATARIO));
    const QList<Evento> log = eventos();
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[2].dsEvento, QStringLiteral("Alteração do preço do item 8-LEITE UHT INTEGRAL 1L"));
    EXPECT_EQ(log[3].dsEvento, QStringLiteral("Cancelamento de Pedido (na tela), dest: 2"));
    EXPECT_EQ(log[3].cdUsuario, 5);

    // The next sale asks for the customer again.
    {
        Vigia v = c->identificarPorCpf(QString());
        c->ler(QStringLiteral("2"));
        EXPECT_TRUE(v.rodou());
    }
    EXPECT_EQ(itens(), QStringList{QStringLiteral("1|2|1|2,5")});
    EXPECT_EQ(c->bytes(ITENS), CenarioTela::linhasWindows({QStringLiteral("1|2|1|2,5")}));
}

INSTANCIAR_EM_CADA_BANCO(VendaPontaAPonta);

} // namespace arquivo_VendaPontaAPontaTest
