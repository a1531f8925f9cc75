#include <gtest/gtest.h>

#include "customers/CodigoDigitado.h"
#include "customers/CreditoCliente.h"
#include "platform/ui/GrupoOpcoes.h"
#include "platform/ui/Mensagem.h"
#include "tests/customers/ReceberFixture.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest/QTest>

// A customer's code typed on the customer screens: one grammar, the number
// it is with blanks around it and zeros before it gone; anything else is no
// code, never customer 0.

namespace arquivo_CodigoDigitadoTest {

TEST(CodigoDigitado, UmaGramaticaParaOCodigo) {
    const struct {
        const char* digitado;
        std::optional<int> codigo;
        const char* inicio;
    } casos[] = {
        {"51", 51, "51"},
        {" 051 ", 51, "51"},
        {"0", 0, "0"},
        {"000", 0, "0"},
        {"2147483647", 2147483647, "2147483647"},
        {"00002147483647", 2147483647, "2147483647"},
        {"2147483648", std::nullopt, "2147483648"},
        {"99999999999", std::nullopt, "99999999999"},
        {"abc", std::nullopt, "abc"},
        {"12abc", std::nullopt, "12abc"},
        {"+51", std::nullopt, "+51"},
        {"-51", std::nullopt, "-51"},
        {"+0", std::nullopt, "+0"},
        {"5 1", std::nullopt, "5 1"},
        {"51,0", std::nullopt, "51,0"},
        {"", std::nullopt, ""},
        {"   ", std::nullopt, "   "},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        EXPECT_EQ(codigoDigitado(QString::fromUtf8(c.digitado)), c.codigo);
        EXPECT_EQ(inicioDoCodigoDigitado(QString::fromUtf8(c.digitado)), QString::fromUtf8(c.inicio));
    }
}

// Customer 51 «ANA RECEBE» and a customer of code 0 that another program
// registered (limit 500,00, launch 000900), on the credit enquiry.
class CodigoNaConsultaDeCredito : public TesteEmModulo {
protected:
    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        receber::criarCenario(modulo());
        executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, Ser, existir, dsAtivo) "
                                "values (0, 'ZECA DO CODIGO ZERO', 'C', 'F', 'S')"));
        executar(QStringLiteral("insert into Cliente (cdPessoa, dsAtacado, dsLimCredito) values (0, 'N', 500)"));
        executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, vlAcrescimo, "
                                "vlDesconto) values ('000900', 0, 'F', :e, 40, 0, 0)"),
                 {{"e", receber::dia(2024, 3, 1)}});
        receber::criarParcela(modulo(), QStringLiteral("000900"), QStringLiteral("F"), 1, QStringLiteral("000900-1/1"), 40,
                              receber::dia(2024, 4, 1));
        executar(QStringLiteral("insert into Cheque (nrCodigo, cdPessoa, cdBanco, dsCheque, vlCheque, dtBompara, "
                                "DtCompensacao, dsstatus, CpfCnpj) values (1, 0, '1', 'CH1', 70, :b, :b, 'A', '11144477735')"),
                 {{"b", receber::dia(2024, 4, 10)}});
    }
};

// On the window, by keys: a code too long to be one (typed) or a text that
// is no code (pasted) is «not found» and leaves no customer chosen — a loose
// reading took customer 0 for «99999999999», «abc», «12abc», «+0» and showed
// his limit of 500,00 and his launches; the codes themselves, also 0 and
// with zeros or blanks, find their customer.
TEST_P(CodigoNaConsultaDeCredito, TextoQueNaoECodigoNaoEscolheOCliente0) {
    ui::RoteiroAtivo roteiro;
    TFrmCreditoCliente f(modulo().conexao(), receber::HOJE, 0);
    f.show();
    f.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
    ASSERT_EQ(f.CmbConsulta->count(), 2);
    // Typed by keys (the field takes digits only) or pasted with Ctrl+V
    // (anything the clipboard holds).
    auto digitar = [&](QLineEdit* e, const QString& codigo, bool colado = false) {
        e->setFocus();
        e->selectAll();
        if (colado) {
            QGuiApplication::clipboard()->setText(codigo);
            QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(e, codigo);
        }
        QTest::keyClick(e, Qt::Key_Tab);
    };

    const struct {
        const char* digitado;
        bool colado;
        const char* cliente;  // nullptr: not found
        const char* limite;
    } casos[] = {
        {"99999999999", false, nullptr, ""},
        {"2147483648", false, nullptr, ""},
        {"abc", true, nullptr, ""},
        {"12abc", true, nullptr, ""},
        {"+0", true, nullptr, ""},
        {"-0", true, nullptr, ""},
        {"+51", true, nullptr, ""},
        {" 051 ", true, "ANA RECEBE | 51", "1.000,00"},
        {"051", false, "ANA RECEBE | 51", "1.000,00"},
        {"0", false, "ZECA DO CODIGO ZERO | 0", "500,00"},
        {"000", false, "ZECA DO CODIGO ZERO | 0", "500,00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        const std::size_t antes = roteiro.mostradas().size();
        digitar(f.EdtCdCliente, QString::fromUtf8(c.digitado), c.colado);
        ASSERT_EQ(f.EdtCdCliente->text(), QString::fromUtf8(c.digitado)) << "as the operator typed it";
        if (c.cliente) {
            EXPECT_EQ(roteiro.mostradas().size(), antes);
            EXPECT_EQ(f.CmbConsulta->currentText(), QString::fromUtf8(c.cliente));
        } else {
            EXPECT_EQ(roteiro.mostradas().size(), antes + 1);
            if (roteiro.mostradas().size() > antes) {
                EXPECT_EQ(roteiro.mostradas().back().texto, QStringLiteral("Cliente de código ") +
                                                                QString::fromUtf8(c.digitado).trimmed() +
                                                                QStringLiteral(" não encontrado."));
            }
            EXPECT_EQ(f.CmbConsulta->currentIndex(), -1);
            EXPECT_EQ(f.ADOQryConsulta->rowCount(), 0);
        }
        EXPECT_EQ(f.EdtConsulta->text(), QString::fromUtf8(c.limite));
    }

    // Ctrl+L in the list after a text that is no code: nothing listed for
    // anyone (it listed customer 0's launch).
    digitar(f.EdtCdCliente, QStringLiteral("abc"), true);
    roteiro.roteiro().responderTexto = [](const QString&, const QString&, QString& valor) {
        valor = QStringLiteral("000900");
        return true;
    };
    f.DBGrid1->setFocus();
    QTest::keyClick(f.DBGrid1, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(f.ADOQryConsulta->rowCount(), 0);
    EXPECT_EQ(f.EdtConsulta->text(), QString());

    // The cheques tab: the customer's code typed the same way; customer 0's
    // cheques are his (code 0 listed the cheques of no document instead).
    f.mostrarAba(f.TabCheques);
    f.RadioGroup2->setItemIndex(2);
    for (const char* naoECodigo : {"99999999999", "abc"}) {
        SCOPED_TRACE(naoECodigo);
        digitar(f.Edit3, QString::fromUtf8(naoECodigo), true);
        EXPECT_EQ(f.ComboBox1->currentIndex(), -1);
        EXPECT_EQ(f.Edit3->text(), QString());
    }
    digitar(f.Edit3, QStringLiteral("0"));
    EXPECT_EQ(f.ComboBox1->currentText(), QStringLiteral("ZECA DO CODIGO ZERO | 0"));
    EXPECT_EQ(f.ADOQryConsulta1->rowCount(), 1);
    EXPECT_EQ(f.Edit2->text(), QStringLiteral("70,00"));
    digitar(f.Edit3, QStringLiteral(" 051"), true);
    EXPECT_EQ(f.ComboBox1->currentText(), QStringLiteral("ANA RECEBE | 51"));
    EXPECT_EQ(f.ADOQryConsulta1->rowCount(), 0);
    EXPECT_EQ(f.Edit2->text(), QStringLiteral("0,00"));
}

// The cheques tab, by keys: after customer 0's cheque (70,00) is listed, a
// code that finds no one, an emptied code or a wrong CPF leaves no cheque on
// screen under no customer (customer 0 stayed in the combo with his cheque
// and total, read as those of the code typed); an unknown code is told.
TEST_P(CodigoNaConsultaDeCredito, AbaDeChequesNaoGuardaOClienteDeAntes) {
    ui::RoteiroAtivo roteiro;
    TFrmCreditoCliente f(modulo().conexao(), receber::HOJE, 0);
    f.show();
    f.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
    f.mostrarAba(f.TabCheques);
    f.RadioGroup2->setItemIndex(2);
    auto digitar = [](QLineEdit* e, const QString& texto) {
        e->setFocus();
        e->selectAll();
        if (texto.isEmpty()) QTest::keyClick(e, Qt::Key_Delete);
        else QTest::keyClicks(e, texto);
        QTest::keyClick(e, Qt::Key_Tab);
    };
    const struct {
        const char* campo;  // "codigo" or "cpf"
        const char* digitado;
        const char* aviso;  // nullptr: none
    } casos[] = {
        {"codigo", "77", "Cliente de código 77 não encontrado."},
        {"codigo", "99999999999", "Cliente de código 99999999999 não encontrado."},
        {"codigo", "", nullptr},
        {"cpf", "11144477700", "CPF inválido. Redigite ou deixe em branco!"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.digitado);
        f.EdtCPF->clear();
        if (std::string(c.campo) == "cpf") {
            // Customer 0's cheque found by its document, then a wrong one.
            f.Edit3->clear();
            f.ComboBox1->setCurrentIndex(-1);
            digitar(f.EdtCPF, QStringLiteral("11144477735"));
        } else {
            digitar(f.Edit3, QStringLiteral("0"));
            ASSERT_EQ(f.ComboBox1->currentText(), QStringLiteral("ZECA DO CODIGO ZERO | 0"));
        }
        ASSERT_EQ(f.ADOQryConsulta1->rowCount(), 1);
        ASSERT_EQ(f.Edit2->text(), QStringLiteral("70,00"));
        const std::size_t antes = roteiro.mostradas().size();
        digitar(std::string(c.campo) == "cpf" ? f.EdtCPF : f.Edit3, QString::fromUtf8(c.digitado));
        EXPECT_EQ(f.ComboBox1->currentIndex(), -1);
        EXPECT_EQ(f.ADOQryConsulta1->rowCount(), 0);
        EXPECT_EQ(f.Edit2->text(), QStringLiteral("0,00"));
        if (c.aviso) {
            ASSERT_EQ(roteiro.mostradas().size(), antes + 1);
            EXPECT_EQ(roteiro.mostradas().back().texto, QString::fromUtf8(c.aviso));
        } else {
            EXPECT_EQ(roteiro.mostradas().size(), antes);
        }
    }
}

INSTANCIAR_EM_CADA_BANCO(CodigoNaConsultaDeCredito);

} // namespace arquivo_CodigoDigitadoTest
