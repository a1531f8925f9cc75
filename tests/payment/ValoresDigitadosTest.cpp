// The amount fields of every tender dialog and of the withdrawal form, left
// by Tab under the offscreen platform: the text written back is the typed
// amount at the cent, rounded on the typed digits with halves away from zero
// on both signs, as every other money figure of the system.

#include <gtest/gtest.h>

#include "payment/FrmPagamentoCheque.h"
#include "payment/FrmPagamentoCrediario.h"
#include "payment/FrmPagamentoCredito.h"
#include "payment/FrmPagamentoDinheiro.h"
#include "payment/FrmPagamentoTransferencia.h"
#include "payment/FrmSangria.h"
#include "platform/ui/Mensagem.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/CaminhosDeTeste.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ValoresDigitadosTest {

namespace {

struct Campo {
    const char* nome;
    std::function<std::unique_ptr<QDialog>(db::Conexao&)> criar;
    std::function<QLineEdit*(QDialog&)> campo;
};

template <class D>
QLineEdit* campoDe(QDialog& d, QLineEdit* D::*membro) {
    return static_cast<D&>(d).*membro;
}

TEST(ValoresDigitadosNosTenders, SaidaDoCampoArredondaOEmpateNoTextoDigitado) {
    // A box the exits raise is answered and counted, never waited on.
    ui::RoteiroAtivo roteiro;
    BancoDeTeste banco(db::Motor::SQLite);
    ASSERT_TRUE(banco.indisponivel().isEmpty()) << banco.indisponivel().toStdString();
    const Campo campos[] = {
        {"dinheiro: valor", [](db::Conexao&) { return std::make_unique<TfrmPagamentoDinheiro>(nullptr); },
         [](QDialog& d) { return campoDe(d, &TfrmPagamentoDinheiro::edtValor); }},
        {"dinheiro: recebido", [](db::Conexao&) { return std::make_unique<TfrmPagamentoDinheiro>(nullptr); },
         [](QDialog& d) { return campoDe(d, &TfrmPagamentoDinheiro::edtRecebido); }},
        {"cheque", [](db::Conexao&) { return std::make_unique<TfrmPagamentoCheque>(nullptr); },
         [](QDialog& d) { return campoDe(d, &TfrmPagamentoCheque::edtValor); }},
        {"crediário",
         [](db::Conexao& c) { return std::make_unique<TfrmPagamentoCrediario>(nullptr, 0, c, false); },
         [](QDialog& d) { return campoDe(d, &TfrmPagamentoCrediario::edtValor); }},
        {"crédito",
         [](db::Conexao& c) {
             TContextoCredito ctx;
             ctx.conexao = &c;
             return std::make_unique<TfrmPagamentoCredito>(nullptr, ctx);
         },
         [](QDialog& d) { return campoDe(d, &TfrmPagamentoCredito::edtValor); }},
        {"transferência",
         [](db::Conexao& c) { return std::make_unique<TfrmPagamentoTransferencia>(nullptr, c, false); },
         [](QDialog& d) { return campoDe(d, &TfrmPagamentoTransferencia::edtValor); }},
        {"sangria", [](db::Conexao&) { return std::make_unique<TFormSangria>(nullptr); },
         [](QDialog& d) { return campoDe(d, &TFormSangria::EdtValor); }},
    };
    // What is typed and what the field shows once left. The key filter of
    // some fields turns "." into ","; both are written here as the field
    // ends up holding them.
    const struct {
        const char* digitado;
        const char* naSaida;
    } casos[] = {
        {"2,675", "2,68"},   {"1,005", "1,01"},     {"0,285", "0,29"},   {"10,005", "10,01"},
        {"1,00449", "1,00"}, {"1234,565", "1234,57"}, {"0,125", "0,13"}, {"12,5", "12,50"},
        {"-0,145", "-0,15"}, {"-2,675", "-2,68"},   {"1.234,565", "1234,57"}, {"", "0,00"},
        // Not an amount: kept as typed for the confirmation to refuse (it
        // was written back as 0,00, and confirmed as nothing).
        {"abc", "abc"}, {"1,2,3", "1,2,3"}, {"12,5,", "12,5,"},
    };
    for (const Campo& c : campos) {
        SCOPED_TRACE(c.nome);
        std::unique_ptr<QDialog> d = c.criar(banco.conexao());
        d->show();
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
        QLineEdit* campo = c.campo(*d);
        for (const auto& caso : casos) {
            SCOPED_TRACE(caso.digitado);
            campo->setFocus();
            ASSERT_TRUE(QTest::qWaitFor([&] { return campo->hasFocus(); }));
            // Set as typed: the key filters of the fields are not what is
            // looked at here (a minus or a letter is refused by some of them).
            campo->setText(QString::fromUtf8(caso.digitado));
            QTest::keyClick(campo, Qt::Key_Tab);
            ASSERT_FALSE(campo->hasFocus());
            EXPECT_EQ(campo->text(), QString::fromUtf8(caso.naSaida));
            EXPECT_TRUE(roteiro.mostradas().empty());
        }
        d->close();
    }
}

// The amount left that a refusing tender writes back in its field: every
// decimal it has and no trailing zero, from the exact amount (the double's
// fifteen digits would round 9999999999999,995 to 10000000000000).
TEST(ValoresDigitadosNosTenders, RestanteSemZerosNoDecimalExato) {
    const struct {
        const char* valor;
        const char* texto;
    } casos[] = {
        {"58.35", "58,35"},   {"10.5", "10,5"},       {"3", "3"},           {"0.0001", "0,0001"},
        {"-0.145", "-0,145"}, {"2.675", "2,675"},     {"1000000", "1000000"},
        {"9999999999999.995", "9999999999999,995"},   {"123456789012.3456", "123456789012,3456"},
        {"-922337203685477.5807", "-922337203685477,5807"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        EXPECT_EQ(TDialogoTender::textoSemZeros(*Currency::deTexto(QString::fromUtf8(c.valor))),
                  QString::fromUtf8(c.texto));
    }
}

// The amount a tender confirms, read from the text as typed (or pasted): the
// digits past the fourth place rounded on the text with halves away from
// zero on both signs, whatever the double nearest to them is (1234,56785 is
// 1234,56784999… as a double, 1234,01495 is 1234,01494999…). Grouped
// thousands, a point as the decimal mark and an exponent read the same
// amount as the field shows once left.
TEST(ValoresDigitadosNosTenders, ValorLidoNoTextoDigitado) {
    const struct {
        const char* digitado;
        const char* lido;   // empty: refused
    } casos[] = {
        {"1.234,56785", "1234.5679"},       {"-1.234,56785", "-1234.5679"},
        {"1.234,01495", "1234.015"},        {"-1.234,00005", "-1234.0001"},
        {"1.234,00005", "1234.0001"},       {"1234,56785", "1234.5679"},
        {"1.000.000,00005", "1000000.0001"}, {"0,00005", "0.0001"},
        {"-0,00005", "-0.0001"},            {"0,00004999", "0"},
        {"1,23401495E3", "1234.015"},       {"1,5E3", "1500"},
        {"12.5", "12.5"},                   {"-3.25", "-3.25"},
        {"1.234", "1234"},                  {"  2,675  ", "2.675"},
        {",5", "0.5"},                      {"5,", "5"},
        {"922.337.203.685.477,5807", "922337203685477.5807"},
        {"922337203685477,58075", ""},      {"1E400", ""},
        {"abc", ""},                        {"", ""},
        {"1,2,3", ""},                      {"1.2.3", ""},
        {"12,5x", ""},                      {"-", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        const std::optional<Currency> lido = TDialogoTender::lerValor(QString::fromUtf8(c.digitado));
        if (!*c.lido) {
            EXPECT_FALSE(lido.has_value()) << lido->formatar(4).toStdString();
            continue;
        }
        ASSERT_TRUE(lido.has_value());
        EXPECT_EQ(*lido, *Currency::deTexto(QString::fromUtf8(c.lido))) << lido->formatar(4).toStdString();
    }
}

// The rule has one place: no screen of the payments or of the menu formats
// a typed amount through the double (the next dialog that would is named).
TEST(ValoresDigitadosNosTenders, NenhumaTelaFormataOValorDigitadoPeloDouble) {
    static const QRegularExpression pelaDupla(
        QStringLiteral("formatarValorComCasas\\(\\s*2\\s*,\\s*textoParaFloat"));
    QStringList sitios;
    for (const char* pasta : {"payment", "sale/dialogs"}) {
        QDirIterator it(caminhos::fontes() + QLatin1Char('/') + QLatin1String(pasta), {QStringLiteral("*.cpp")},
                        QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
            if (pelaDupla.match(QString::fromUtf8(f.readAll())).hasMatch()) sitios << f.fileName();
        }
    }
    EXPECT_TRUE(sitios.isEmpty()) << sitios.join(QLatin1Char(' ')).toStdString();
}

}  // namespace

} // namespace arquivo_ValoresDigitadosTest
