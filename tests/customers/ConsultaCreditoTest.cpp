#include <gtest/gtest.h>

#include "customers/ConsultaCredito.h"
#include "customers/CreditoCliente.h"
#include "platform/ui/GrupoOpcoes.h"
#include "platform/ui/Mensagem.h"
#include "platform/db/Query.h"
#include "tests/customers/ReceberFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest/QTest>

#include <algorithm>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ConsultaCreditoTest {

// A customer's financial position: the option lists with their totals and
// the period totals, on a fixed business date.

TEST(PeriodoCredito, InicioDoPeriodoPorMeses) {
    const QDate hoje(2024, 3, 9);
    EXPECT_EQ(inicioDoPeriodo(hoje, 3), QDate(2023, 12, 1));
    EXPECT_EQ(inicioDoPeriodo(hoje, 6), QDate(2023, 9, 1));
    EXPECT_EQ(inicioDoPeriodo(hoje, 12), QDate(2023, 3, 1));
    EXPECT_EQ(inicioDoPeriodo(QDate(2024, 5, 31), 3), QDate(2024, 2, 1));
}

namespace {

class ConsultaCredito : public TesteEmModulo {
protected:
    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        receber::criarCenario(modulo());
        executar(QStringLiteral("update Lancto set vlValor = 300 where dsLancamento = '000100'"));
        // 700,00 open: 300,00 of 000100 and 400,00 of 000104.
        lancamento("000104", "F", receber::dia(2024, 3, 1), 400);
        receber::criarParcela(modulo(), QStringLiteral("000104"), QStringLiteral("F"), 1, QStringLiteral("000104-1/1"), 400,
                              receber::dia(2024, 4, 30));
        lancamento("000105", "E", receber::dia(2023, 10, 15), 200);
        lancamento("000106", "X", receber::dia(2023, 5, 10), 100);
        lancamento("000107", "F", receber::dia(2024, 2, 1), 999, "S");
        executar(QStringLiteral("insert into Banco (cdBanco, nmBanco) values (1, 'BANCO DO BRASIL')"));
        cheque(1, "A", 250, receber::dia(2024, 4, 1));
        cheque(2, "A", 150, receber::dia(2024, 5, 1));
        cheque(3, "D", 80, receber::dia(2024, 1, 5));
        cheque(4, "P", 60, receber::dia(2023, 11, 20));   // in 6 months, not in 3
        cheque(5, "P", 40, receber::dia(2024, 2, 20));
        recibo(receber::dia(2024, 2, 10), 50);
        recibo(receber::dia(2023, 8, 1), 30);
    }
    void lancamento(const char* n, const char* s, const QDateTime& e, double v, const char* cancelado = nullptr) {
        executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, vlAcrescimo, "
                                "vlDesconto, dsCancelado) values (:l, 51, :s, :e, :v, 0, 0, :c)"),
                 {{"l", QString::fromLatin1(n)},
                  {"s", QString::fromLatin1(s)},
                  {"e", e},
                  {"v", v},
                  {"c", cancelado ? QVariant(QString::fromLatin1(cancelado)) : QVariant()}});
    }
    void cheque(int n, const char* status, double v, const QDateTime& bomPara) {
        executar(QStringLiteral("insert into Cheque (nrCodigo, cdPessoa, cdBanco, dsCheque, vlCheque, dtBompara, "
                                "DtCompensacao, dsstatus, CpfCnpj) values (:n, 51, '1', :c, :v, :b, :b, :s, '11144477735')"),
                 {{"n", n}, {"c", QStringLiteral("CH%1").arg(n)}, {"v", v}, {"b", bomPara}, {"s", QString::fromLatin1(status)}});
    }
    void recibo(const QDateTime& emissao, double valor) {
        executar(QStringLiteral("insert into Recibo (cdPessoa, dtEmissao, vlValor) values (51, :e, :v)"),
                 {{"e", emissao}, {"v", valor}});
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select max(idRecibo) from Recibo"));
        q.open();
        const int n = q.campo(0).asInteger();
        q.close();
        executar(QStringLiteral("insert into IteRecibo (nrRecibo, dsLancamento, dsDocumento, vlpagamento) "
                                "values (:n, '000100', 'X', :v)"),
                 {{"n", n}, {"v", valor}});
    }
};

}  // namespace

// Limit 1.000,00, open 700,00 and cheques to clear 400,00: 1.100,00 and
// the limit short by 100,00.
TEST_P(ConsultaCredito, LimiteMenosSaldoEChequesAClarear) {
    const TListaCredito l = listarCredito(modulo().conexao(), 51, OpcaoCredito::LimiteCredito, receber::HOJE, 0);
    EXPECT_EQ(l.total, Currency::deDouble(1100));
    EXPECT_EQ(l.chequesAClarear, Currency::deDouble(400));
    ASSERT_EQ(l.linhas.size(), 4);
    EXPECT_EQ(l.linhas[0], (QVariantList{QStringLiteral("000100"), QStringLiteral("000100-1/3"),
                                         QStringLiteral("08/02/2024"), QStringLiteral("R$ 100,00"), QStringLiteral("obs")}));
    EXPECT_EQ(l.linhas[3][1], QStringLiteral("000104-1/1"));
    const auto clientes = lerClientesCredito(modulo().conexao());
    ASSERT_EQ(clientes.size(), 1);
    EXPECT_EQ(clientes[0].limite, Currency::deDouble(1000));
    EXPECT_EQ(clientes[0].item(), QStringLiteral("ANA RECEBE | 51"));
}

// A customer whose address rows another program wrote (one without a street
// first, then two filled ones) is listed once, with the main address: the
// one the sale's recipient and the printed copies take, on both engines.
TEST_P(ConsultaCredito, ClienteComVariasLinhasDeEnderecoListadoComAPrincipal) {
    std::vector<const char*> linhas{"'ALAMEDA SANTOS', 'JARDINS'", "'RUA DAS FLORES', 'CENTRO'", "NULL, 'JATIUCA'"};
    std::sort(linhas.begin(), linhas.end());
    do {
        const QString ordem = QString::fromLatin1(linhas[0]) + QStringLiteral(" / ") + QString::fromLatin1(linhas[1]) +
                              QStringLiteral(" / ") + QString::fromLatin1(linhas[2]);
        SCOPED_TRACE(ordem.toStdString());
        executar(QStringLiteral("delete from Endereco where cdPessoa = 51"));
        for (const char* linha : linhas)
            executar(QStringLiteral("insert into Endereco (cdPessoa, nmLogradouro, dsBairro) values (51, %1)")
                         .arg(QLatin1String(linha)));
        const auto clientes = lerClientesCredito(modulo().conexao());
        ASSERT_EQ(clientes.size(), 1);
        EXPECT_EQ(QString(clientes[0].logradouro + QLatin1Char('|') + clientes[0].bairro),
                  QStringLiteral("ALAMEDA SANTOS|JARDINS"));
    } while (std::next_permutation(linhas.begin(), linhas.end()));
}

TEST_P(ConsultaCredito, OutrasOpcoes) {
    struct Caso {
        OpcaoCredito opcao;
        int tolerancia;
        int linhas;
        double total;
    };
    const Caso casos[] = {
        {OpcaoCredito::ChequesDevolvidos, 0, 1, 80},
        {OpcaoCredito::EmAtraso, 0, 2, 200},   // due 08/02 and today
        {OpcaoCredito::EmAtraso, 1, 1, 100},   // today's one is within the tolerance
        {OpcaoCredito::EmAtraso, 31, 0, 0},
        {OpcaoCredito::Credito, 0, 1, 450},    // 50,00 of credit and the cheques to clear
    };
    for (const Caso& c : casos) {
        const TListaCredito l = listarCredito(modulo().conexao(), 51, c.opcao, receber::HOJE, c.tolerancia);
        EXPECT_EQ(l.linhas.size(), c.linhas) << static_cast<int>(c.opcao) << " " << c.tolerancia;
        EXPECT_EQ(l.total, Currency::deDouble(c.total)) << static_cast<int>(c.opcao) << " " << c.tolerancia;
    }
    const TListaCredito atraso = listarCredito(modulo().conexao(), 51, OpcaoCredito::EmAtraso, receber::HOJE, 0);
    EXPECT_EQ(atraso.linhas[0][4], QStringLiteral("30"));
    const TListaCredito devolvidos = listarCredito(modulo().conexao(), 51, OpcaoCredito::ChequesDevolvidos, receber::HOJE, 0);
    EXPECT_EQ(devolvidos.linhas[0][0], QStringLiteral("BANCO DO BRASIL"));
    EXPECT_EQ(listarCredito(modulo().conexao(), 51, OpcaoCredito::Credito, receber::HOJE, 0, QStringLiteral("000999")).linhas.size(),
              0);
}

// The period totals on a fixed business date; six months cover six.
TEST_P(ConsultaCredito, TotaisDoPeriodoComRelogioFixo) {
    struct Caso {
        int meses;
        int compras;
        double valor, ticket, compensados, recebimentos;
    };
    const Caso casos[] = {
        {3, 3, 700, 233.33, 40, 50},     // 000100, the agreement sale 000101 (0,00) and 000104
        {6, 4, 900, 225, 100, 50},
        {12, 5, 1000, 200, 100, 80},
    };
    for (const Caso& c : casos) {
        const TTotaisPeriodo t = calcularTotaisPeriodo(modulo().conexao(), 51, c.meses, receber::HOJE, 0);
        EXPECT_EQ(t.quantidadeCompras, c.compras) << c.meses;
        EXPECT_EQ(t.valorCompras, Currency::deDouble(c.valor)) << c.meses;
        EXPECT_EQ(t.ticketMedio, Currency::deDouble(c.ticket)) << c.meses;
        EXPECT_EQ(t.chequesACompensar, Currency::deDouble(400)) << c.meses;
        EXPECT_EQ(t.chequesCompensados, Currency::deDouble(c.compensados)) << c.meses;
        EXPECT_EQ(t.receber, Currency::deDouble(700)) << c.meses;
        EXPECT_EQ(t.atraso, Currency::deDouble(200)) << c.meses;
        EXPECT_EQ(t.recebimentos, Currency::deDouble(c.recebimentos)) << c.meses;
    }
    const TTotaisPeriodo nada = calcularTotaisPeriodo(modulo().conexao(), 0, 3, receber::HOJE, 0);
    EXPECT_EQ(nada.quantidadeCompras, 0);
    EXPECT_EQ(nada.valorCompras, Currency());
}

// Purchases another program wrote with their status as 'f' or 'E ' are
// purchases all the same: «Qtd de Compras», «Valor das Compras» and the
// average ticket count them.
TEST_P(ConsultaCredito, CompraComStatusDeOutroProgramaConta) {
    executar(QStringLiteral("update Lancto set dsStatus = 'f' where dsLancamento = '000100' and dsStatus = 'F'"));
    executar(QStringLiteral("update Lancto set dsStatus = 'F ' where dsLancamento = '000104' and dsStatus = 'F'"));
    const TTotaisPeriodo t = calcularTotaisPeriodo(modulo().conexao(), 51, 3, receber::HOJE, 0);
    EXPECT_EQ(t.quantidadeCompras, 3);
    EXPECT_EQ(t.valorCompras, Currency::deDouble(700));
    EXPECT_EQ(t.ticketMedio, Currency::deDouble(233.33));
}

// A purchase's surcharge or discount left NULL (by another program) counts
// as zero: the purchase counted in «Qtd de Compras» is in «Valor das
// Compras» and in the average ticket with its value.
TEST_P(ConsultaCredito, ParteNulaDeUmaCompraContaComoZero) {
    executar(QStringLiteral("update Lancto set vlAcrescimo = NULL where dsLancamento = '000100'"));
    executar(QStringLiteral("update Lancto set vlDesconto = NULL where dsLancamento = '000104'"));
    const TTotaisPeriodo t = calcularTotaisPeriodo(modulo().conexao(), 51, 3, receber::HOJE, 0);
    EXPECT_EQ(t.quantidadeCompras, 3);
    EXPECT_EQ(t.valorCompras, Currency::deDouble(700));
    EXPECT_EQ(t.ticketMedio, Currency::deDouble(233.33));
}

// A part of an instalment left NULL (by another program) counts as zero: the
// instalment stays in every list and total with its balance, as in the
// settlement and the receipt.
TEST_P(ConsultaCredito, ParteNulaDeUmaParcelaContaComoZero) {
    executar(QStringLiteral("update Parcela set vlAcrescimo = NULL where dsDocumento = '000100-1/3'"));
    executar(QStringLiteral("update Parcela set vlDesconto = NULL where dsDocumento = '000100-2/3'"));
    executar(QStringLiteral("update Parcela set vlAmortizado = NULL where dsDocumento = '000104-1/1'"));
    executar(QStringLiteral("update Parcela set vlAcrescimo = NULL, vlDesconto = NULL, vlAmortizado = NULL "
                            "where dsDocumento = '000102-1/1'"));
    const TListaCredito limite = listarCredito(modulo().conexao(), 51, OpcaoCredito::LimiteCredito, receber::HOJE, 0);
    EXPECT_EQ(limite.linhas.size(), 4);
    EXPECT_EQ(limite.total, Currency::deDouble(1100));
    const TListaCredito atraso = listarCredito(modulo().conexao(), 51, OpcaoCredito::EmAtraso, receber::HOJE, 0);
    EXPECT_EQ(atraso.linhas.size(), 2);
    EXPECT_EQ(atraso.total, Currency::deDouble(200));
    const TListaCredito credito = listarCredito(modulo().conexao(), 51, OpcaoCredito::Credito, receber::HOJE, 0);
    EXPECT_EQ(credito.linhas.size(), 1);
    EXPECT_EQ(credito.total, Currency::deDouble(450));
    const TTotaisPeriodo t = calcularTotaisPeriodo(modulo().conexao(), 51, 3, receber::HOJE, 0);
    EXPECT_EQ(t.receber, Currency::deDouble(700));
    EXPECT_EQ(t.atraso, Currency::deDouble(200));
}

// Balances another program left with more than two decimals: each row
// shows its balance at the cent, and every total is the sum of what the rows
// show (two instalments of 100,005 are 100,01 + 100,01, not 200,01).
TEST_P(ConsultaCredito, SaldosAlemDoCentavoSomadosComoAsLinhasMostram) {
    executar(QStringLiteral("update Parcela set vlValor = :v where dsDocumento in ('000100-1/3', '000100-2/3')"),
             {{"v", 100.005}});
    const Currency m = *Currency::deTexto(QStringLiteral("0,01"));
    const TListaCredito limite = listarCredito(modulo().conexao(), 51, OpcaoCredito::LimiteCredito, receber::HOJE, 0);
    ASSERT_EQ(limite.linhas.size(), 4);
    EXPECT_EQ(limite.linhas[0][3], QStringLiteral("R$ 100,01"));
    EXPECT_EQ(limite.linhas[1][3], QStringLiteral("R$ 100,01"));
    EXPECT_EQ(limite.total, Currency::deDouble(1100) + m + m);
    const TListaCredito atraso = listarCredito(modulo().conexao(), 51, OpcaoCredito::EmAtraso, receber::HOJE, 0);
    EXPECT_EQ(atraso.total, Currency::deDouble(200) + m + m);
    const TTotaisPeriodo t = calcularTotaisPeriodo(modulo().conexao(), 51, 3, receber::HOJE, 0);
    EXPECT_EQ(t.receber, Currency::deDouble(700) + m + m);
    EXPECT_EQ(t.atraso, Currency::deDouble(200) + m + m);
}

TEST_P(ConsultaCredito, ChequesPorClienteOuEmitente) {
    const TListaCredito a = listarCheques(modulo().conexao(), StatusCheque::ACompensar, 51, QString());
    EXPECT_EQ(a.linhas.size(), 2);
    EXPECT_EQ(a.total, Currency::deDouble(400));
    const TListaCredito p = listarCheques(modulo().conexao(), StatusCheque::Compensado, std::nullopt, QStringLiteral("11144477735"));
    EXPECT_EQ(p.total, Currency::deDouble(100));
    EXPECT_EQ(p.linhas[0], (QVariantList{QStringLiteral("BANCO DO BRASIL"), QStringLiteral("CH4"),
                                         QStringLiteral("20/11/2023"), QStringLiteral("60,00"), 4}));
    EXPECT_TRUE(listarCheques(modulo().conexao(), StatusCheque::Devolvido, std::nullopt, QStringLiteral("999")).linhas.isEmpty());
}

// The issuer's document as another program may keep it on the cheque, with
// its punctuation or blanks: the tab by CPF/CNPJ finds it by the digits, as
// every search by a stored CPF or CNPJ does.
TEST_P(ConsultaCredito, ChequesPeloDocumentoGravadoComPontuacao) {
    executar(QStringLiteral("update Cheque set CpfCnpj = '111.444.777-35' where nrCodigo = 1"));
    executar(QStringLiteral("update Cheque set CpfCnpj = '111 444 777 35' where nrCodigo = 2"));
    executar(QStringLiteral("insert into Cheque (nrCodigo, cdPessoa, cdBanco, dsCheque, vlCheque, dtBompara, dsstatus, "
                            "CpfCnpj) values (9, 77, '1', 'CH9', 70, :b, 'A', '11.222.333/0001-81')"),
             {{"b", receber::dia(2024, 4, 2)}});
    const struct {
        const char* documento;
        int linhas;
        double total;
    } casos[] = {{"11144477735", 2, 400}, {"11222333000181", 1, 70}, {"11144477736", 0, 0}};
    for (const auto& c : casos) {
        const TListaCredito l =
            listarCheques(modulo().conexao(), StatusCheque::ACompensar, std::nullopt, QString::fromLatin1(c.documento));
        EXPECT_EQ(l.linhas.size(), c.linhas) << c.documento;
        EXPECT_EQ(l.total, Currency::deDouble(c.total)) << c.documento;
    }
}

// On the window, by keys: the code typed, the limit short by 100,00 in red;
// an unknown code leaves the customer list whole; the period totals of six
// months on the fixed business date.
TEST_P(ConsultaCredito, FormularioPorTeclas) {
    ui::RoteiroAtivo roteiro;
    TFrmCreditoCliente f(modulo().conexao(), receber::HOJE, 0);
    f.show();
    f.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Consulta crédito de clientes"));
    ASSERT_EQ(f.CmbConsulta->count(), 1);
    EXPECT_EQ(f.CmbConsulta->currentIndex(), -1);

    f.EdtCdCliente->setFocus();
    QTest::keyClicks(f.EdtCdCliente, QStringLiteral("999"));
    QTest::keyClick(f.EdtCdCliente, Qt::Key_Tab);
    EXPECT_EQ(f.CmbConsulta->count(), 1);
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("Cliente de código 999 não encontrado."));

    f.EdtCdCliente->setFocus();
    f.EdtCdCliente->selectAll();
    QTest::keyClicks(f.EdtCdCliente, QStringLiteral("51"));
    QTest::keyClick(f.EdtCdCliente, Qt::Key_Tab);
    EXPECT_EQ(f.CmbConsulta->currentText(), QStringLiteral("ANA RECEBE | 51"));
    EXPECT_EQ(f.EdtConsulta->text(), QStringLiteral("1.000,00"));
    EXPECT_EQ(f.EdtValor->text(), QStringLiteral("1.100,00"));
    EXPECT_EQ(f.Edit1->text(), QStringLiteral("-100,00"));
    EXPECT_EQ(f.Edit1->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(f.ADOQryConsulta->rowCount(), 4);
    EXPECT_EQ(f.LblCPF->text(), QStringLiteral("CPF / CNPJ....:  11144477735"));

    // Ctrl+L in the list: the credit option, narrowed to the launch typed.
    QStringList pedidos;
    roteiro.roteiro().responderTexto = [&](const QString& titulo, const QString&, QString& valor) {
        pedidos << titulo;
        valor = QStringLiteral("000102");
        return true;
    };
    f.DBGrid1->setFocus();
    QTest::keyClick(f.DBGrid1, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(pedidos, QStringList{QStringLiteral("Pesquisar lançamento")});
    EXPECT_EQ(f.RgConsulta->itemIndex(), 3);
    EXPECT_EQ(f.ADOQryConsulta->rowCount(), 1);
    EXPECT_EQ(f.EdtValor->text(), QStringLiteral("450,00"));

    f.RadioGroup1->setItemIndex(1);
    f.BitBtn1->setFocus();
    QTest::keyClick(f.BitBtn1, Qt::Key_Space);
    EXPECT_EQ(f.EdtQtdCompras->text(), QStringLiteral("4"));
    EXPECT_EQ(f.EdtValorCompras->text(), QStringLiteral("900,00"));
    EXPECT_EQ(f.EdtTicketMedio->text(), QStringLiteral("225,00"));
    EXPECT_EQ(f.EdtChCompensados->text(), QStringLiteral("100,00"));
    EXPECT_EQ(f.EdtAtraso->text(), QStringLiteral("200,00"));

    // The cheques tab by the issuer's CPF typed with punctuation.
    f.mostrarAba(f.TabCheques);
    f.RadioGroup2->setItemIndex(2);
    f.EdtCPF->setFocus();
    QTest::keyClicks(f.EdtCPF, QStringLiteral("111.444.777-35"));
    QTest::keyClick(f.EdtCPF, Qt::Key_Tab);
    EXPECT_EQ(f.EdtCPF->text(), QStringLiteral("11144477735"));
    EXPECT_EQ(f.Edit2->text(), QStringLiteral("400,00"));
    EXPECT_EQ(f.ADOQryConsulta1->rowCount(), 2);
}

// Customer 51 as a company whose mark another program wrote in lower case
// or padded: the list reads its corporate name and CNPJ, and the screen
// shows them as a company's, the same as for «J».
TEST_P(ConsultaCredito, EmpresaComMarcaDeOutroPrograma) {
    executar(QStringLiteral("delete from P_Fisica where cdPessoa = 51"));
    executar(QStringLiteral("delete from P_Juridica where cdPessoa = 51"));
    executar(QStringLiteral("insert into P_Juridica (cdPessoa, nmRazao, CGC, dsInscricaoEstadual) "
                            "values (51, 'MERCADO BOM LTDA', '11222333000181', '110042490114')"));
    for (const char* marca : {"J", "j", "J "}) {
        SCOPED_TRACE(marca);
        executar(QStringLiteral("update Pessoa set existir = :e where cdPessoa = 51"), {{"e", QString::fromLatin1(marca)}});
        const auto c = lerClientesCredito(modulo().conexao());
        ASSERT_EQ(c.size(), 1);
        EXPECT_EQ(c[0].razao, QStringLiteral("MERCADO BOM LTDA"));
        EXPECT_EQ(c[0].cpf, QStringLiteral("11222333000181"));
        EXPECT_EQ(c[0].rg, QStringLiteral("110042490114"));

        ui::RoteiroAtivo roteiro;
        TFrmCreditoCliente f(modulo().conexao(), receber::HOJE, 0);
        f.show();
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        f.EdtCdCliente->setFocus();
        QTest::keyClicks(f.EdtCdCliente, QStringLiteral("51"));
        QTest::keyClick(f.EdtCdCliente, Qt::Key_Tab);
        EXPECT_EQ(f.CmbConsulta->currentText(), QStringLiteral("ANA RECEBE | 51"));
        EXPECT_EQ(f.LblCPF->text(), QStringLiteral("CPF / CNPJ....:  11222333000181"));
        EXPECT_EQ(f.LblRazao->text(), QStringLiteral("MERCADO BOM LTDA"));
        EXPECT_EQ(f.LblRG->text(), QStringLiteral("RG / I.E..........:  110042490114"));
    }
}

// The customer's mark as another program may write it ('c', 'C ', 'u',
// 'U '): listed in the look-up as the settlement lists him; a supplier
// ('F') is not.
TEST_P(ConsultaCredito, ClienteComMarcaDeOutroPrograma) {
    const struct {
        const char* marca;
        int listados;
    } casos[] = {{"C", 1}, {"c", 1}, {"C ", 1}, {"u", 1}, {"U ", 1}, {"F", 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.marca);
        executar(QStringLiteral("update Pessoa set Ser = :s where cdPessoa = 51"), {{"s", QString::fromLatin1(c.marca)}});
        const auto clientes = lerClientesCredito(modulo().conexao());
        ASSERT_EQ(clientes.size(), c.listados);
        if (c.listados) {
            EXPECT_EQ(clientes[0].item(), QStringLiteral("ANA RECEBE | 51"));
        }
    }
}

// The customer's credit (launch 000102, 50,00) whose status another program
// wrote 'y' or 'Y ': the look-up shows it as credit, not as an instalment
// owed, and a settlement of it by a sale (a receipt line no till row names)
// is not a receipt. Before, with 'y': no credit line and 400,00 of credit,
// 1.150,00 against the limit in 5 lines, 750,00 to receive and 70,00
// received.
TEST_P(ConsultaCredito, CreditoComStatusDeOutroPrograma) {
    executar(QStringLiteral("insert into Recibo (cdPessoa, dtEmissao, vlValor) values (51, :e, 20)"),
             {{"e", receber::dia(2024, 2, 15)}});
    executar(QStringLiteral("insert into IteRecibo (nrRecibo, dsLancamento, dsDocumento, vlpagamento) "
                            "select max(idRecibo), '000102', '000102-1/1', 20 from Recibo"));
    for (const char* status : {"Y", "y", "Y "}) {
        SCOPED_TRACE(status);
        for (const char* tabela : {"Lancto", "Parcela"})
            executar(QStringLiteral("update %1 set dsStatus = :s where dsLancamento = '000102'").arg(QLatin1String(tabela)),
                     {{"s", QString::fromLatin1(status)}});
        const TListaCredito credito = listarCredito(modulo().conexao(), 51, OpcaoCredito::Credito, receber::HOJE, 0);
        EXPECT_EQ(credito.linhas.size(), 1);
        EXPECT_EQ(credito.total, Currency::deDouble(450));
        const TListaCredito limite = listarCredito(modulo().conexao(), 51, OpcaoCredito::LimiteCredito, receber::HOJE, 0);
        EXPECT_EQ(limite.linhas.size(), 4);
        EXPECT_EQ(limite.total, Currency::deDouble(1100));
        const TTotaisPeriodo t = calcularTotaisPeriodo(modulo().conexao(), 51, 3, receber::HOJE, 0);
        EXPECT_EQ(t.receber, Currency::deDouble(700));
        EXPECT_EQ(t.recebimentos, Currency::deDouble(50));
    }
}

INSTANCIAR_EM_CADA_BANCO(ConsultaCredito);

namespace {

class ConsultaCreditoTrocaDeCliente : public ConsultaCredito {};

} // namespace

// A customer listed, then an unknown code typed: the screen keeps no figure
// of the customer no longer named on it (lists, limit, balance, address,
// CPF), and «Calcular» computes nothing for him.
TEST_P(ConsultaCreditoTrocaDeCliente, CodigoDesconhecidoNaoDeixaOsNumerosDoClienteAnterior) {
    ui::RoteiroAtivo roteiro;
    TFrmCreditoCliente f(modulo().conexao(), receber::HOJE, 0);
    f.show();
    f.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
    auto digitar = [&](const QString& codigo) {
        f.EdtCdCliente->setFocus();
        f.EdtCdCliente->selectAll();
        QTest::keyClicks(f.EdtCdCliente, codigo);
        QTest::keyClick(f.EdtCdCliente, Qt::Key_Tab);
    };
    digitar(QStringLiteral("51"));
    ASSERT_EQ(f.EdtValor->text(), QStringLiteral("1.100,00"));
    ASSERT_EQ(f.ADOQryConsulta->rowCount(), 4);

    digitar(QStringLiteral("999"));
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("Cliente de código 999 não encontrado."));
    EXPECT_EQ(f.CmbConsulta->currentIndex(), -1);
    EXPECT_EQ(f.ADOQryConsulta->rowCount(), 0);
    const QStringList campos{f.EdtValor->text(), f.EdtConsulta->text(), f.Edit1->text(), f.Lblend->text(),
                             f.LblBairro->text(), f.LblCPF->text(), f.LblRG->text()};
    EXPECT_EQ(campos, QStringList(campos.size(), QString())) << campos.join(QStringLiteral(" | ")).toStdString();

    f.RadioGroup1->setItemIndex(1);
    f.BitBtn1->setFocus();
    QTest::keyClick(f.BitBtn1, Qt::Key_Space);
    EXPECT_EQ(f.EdtQtdCompras->text(), QStringLiteral("0"));
    EXPECT_EQ(f.EdtValorCompras->text(), QStringLiteral("0,00"));
    EXPECT_EQ(f.EdtAtraso->text(), QStringLiteral("0,00"));

    // The customer typed again is listed as before.
    digitar(QStringLiteral("51"));
    EXPECT_EQ(f.EdtValor->text(), QStringLiteral("1.100,00"));
    EXPECT_EQ(f.LblCPF->text(), QStringLiteral("CPF / CNPJ....:  11144477735"));
}

INSTANCIAR_EM_CADA_BANCO(ConsultaCreditoTrocaDeCliente);

namespace {

class ConsultaCreditoComErroDoServidor : public ConsultaCredito {
protected:
    // A table of the enquiry refused by the server (renamed away) while the
    // window is open, and given back.
    void tirarTabela(const char* tabela) {
        executar(QStringLiteral("alter table %1 rename to %1_fora").arg(QLatin1String(tabela)));
    }
    void devolverTabela(const char* tabela) {
        executar(QStringLiteral("alter table %1_fora rename to %1").arg(QLatin1String(tabela)));
    }
    static void escolher(TGrupoOpcoes* grupo, int opcao) {
        grupo->botao(opcao)->setFocus();
        QTest::keyClick(grupo->botao(opcao), Qt::Key_Space);
    }
};

} // namespace

// The server fails the query of another option (or of another cheque
// status) after customer 51 was listed: the operator is told, and neither
// tab keeps the rows and totals of the query before under the option now
// chosen (the 4 rows and 1.100,00 of the limit were read as those in
// arrears; the 2 cheques and 400,00 «a compensar» as the returned ones).
// With the server answering again, the same choice lists.
TEST_P(ConsultaCreditoComErroDoServidor, GradeNaoGuardaALinhaDaConsultaDeAntes) {
    ui::RoteiroAtivo roteiro;
    TFrmCreditoCliente f(modulo().conexao(), receber::HOJE, 0);
    f.show();
    f.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
    auto erros = [&roteiro] {
        QStringList t;
        for (const ui::Mensagem& m : roteiro.mostradas())
            if (m.icone == ui::Icone::Erro) t << m.texto;
        return t;
    };

    // The list tab: the limit option, then «em atraso» with Parcela refused.
    f.EdtCdCliente->setFocus();
    QTest::keyClicks(f.EdtCdCliente, QStringLiteral("51"));
    QTest::keyClick(f.EdtCdCliente, Qt::Key_Tab);
    ASSERT_EQ(f.ADOQryConsulta->rowCount(), 4);
    ASSERT_EQ(f.EdtValor->text(), QStringLiteral("1.100,00"));
    tirarTabela("Parcela");
    escolher(f.RgConsulta, static_cast<int>(OpcaoCredito::EmAtraso));
    EXPECT_EQ(erros().size(), 1) << roteiro.mostradas().size();
    EXPECT_EQ(f.ADOQryConsulta->rowCount(), 0);
    const QStringList figuras{f.EdtValor->text(), f.EdtConsulta->text(), f.Edit1->text()};
    EXPECT_EQ(figuras, QStringList(figuras.size(), QString())) << figuras.join(QStringLiteral(" | ")).toStdString();
    devolverTabela("Parcela");
    escolher(f.RgConsulta, static_cast<int>(OpcaoCredito::LimiteCredito));
    EXPECT_EQ(f.ADOQryConsulta->rowCount(), 4);
    EXPECT_EQ(f.EdtValor->text(), QStringLiteral("1.100,00"));

    // The cheques tab: «a compensar» by the issuer's CPF, then another status
    // with Cheque refused.
    f.mostrarAba(f.TabCheques);
    escolher(f.RadioGroup2, 2);
    f.EdtCPF->setFocus();
    QTest::keyClicks(f.EdtCPF, QStringLiteral("11144477735"));
    QTest::keyClick(f.EdtCPF, Qt::Key_Tab);
    ASSERT_EQ(f.ADOQryConsulta1->rowCount(), 2);
    ASSERT_EQ(f.Edit2->text(), QStringLiteral("400,00"));
    tirarTabela("Cheque");
    escolher(f.RadioGroup2, 0);
    EXPECT_EQ(erros().size(), 2);
    EXPECT_EQ(f.ADOQryConsulta1->rowCount(), 0);
    EXPECT_EQ(f.Edit2->text(), QStringLiteral("0,00"));
    devolverTabela("Cheque");
    escolher(f.RadioGroup2, 2);
    EXPECT_EQ(f.ADOQryConsulta1->rowCount(), 2);
    EXPECT_EQ(f.Edit2->text(), QStringLiteral("400,00"));
}

INSTANCIAR_EM_CADA_BANCO(ConsultaCreditoComErroDoServidor);

} // namespace arquivo_ConsultaCreditoTest
