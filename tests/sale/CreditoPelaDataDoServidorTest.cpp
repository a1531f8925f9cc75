// The sale screen's credit check in a shift that crossed midnight: the date
// the screen read when the shift started is yesterday's, and the check counts
// by the server's date at the check, as the store and the customer's
// financial look-up do. On SQLite and PostgreSQL, with the real sale screen.

#include <gtest/gtest.h>

#include "core/TeclaEnter.h"
#include "payment/FrmLiberaVendas.h"
#include "platform/db/Query.h"
#include "platform/fs/Pastas.h"
#include "platform/ui/Mensagem.h"
#include "sale/screen/FrmPrincipal.h"
#include "tests/fixtures/ModuloDeTeste.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_CreditoPelaDataDoServidorTest {

namespace {

class CreditoAposMeiaNoite : public TesteEmModulo {
protected:
    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        servidor = db::lerDataDoServidor(modulo().conexao());
        ASSERT_TRUE(servidor.isValid());
        definirPastaInstalacao(pasta.path());
        tela = std::make_unique<TPrincipal>();
        // The shift started yesterday and is still open past midnight.
        tela->turno.dataServidor = servidor.addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
        tela->vTeste_do_Financeiro = QStringLiteral("0");
        tela->dest = std::make_unique<TDestinatario2G>();
        tela->dest->_CODIGO = QStringLiteral("5");
        tela->dest->_xNome = QStringLiteral("Cliente");
        tela->totaisNF = std::make_unique<TImpostosNF>();
        executar(QStringLiteral("insert into Cliente (cdPessoa, dsLimCredito) values (5, 1000)"));
        executar(QStringLiteral("insert into Configuracao (cdConfiguracao, dsbloqatrazo, dsbloqlimite, dschequedev, "
                                "CAMPO_16) values (1, 'S', 'S', 'N', 0)"));
        executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus) values ('L1', 5, 'F')"));
    }
    void TearDown() override {
        tela.reset();
        definirPastaInstalacao(QString());
        NaoProcessaMsg();
        TesteEmModulo::TearDown();
    }

    QDate servidor;
    QTemporaryDir pasta;
    ui::RoteiroAtivo roteiro;
    std::unique_ptr<TPrincipal> tela;
};

// An instalment of 50,00 due today (no grace days) is overdue: the release
// form opens and Esc keeps the tender closed; the customer used to buy on
// credit without a release. A cheque of 100,00 good for today is not
// post-dated: a customer at the exact limit (1000,00 = 50,00 + 950,00)
// passes with no form; he used to be asked for a release.
TEST_P(CreditoAposMeiaNoite, ContaPelaDataDoServidorNaHora) {
    const struct {
        const char* nome;
        int vencimento;   // the instalment's due day from the server's
        int bomPara;      // a cheque of 100,00 good for this day (99: none)
        double total;     // the sale's total, all to invoice
        bool liberacaoPedida;
        bool passa;
        const char* emAtraso;   // on the release form, when it opens
    } casos[] = {
        {"parcela que vence hoje, sem carência", 0, 99, 10, true, false, "50,00"},
        {"cheque bom para hoje, limite exato", 30, 0, 950, false, true, ""},
        {"cheque bom para amanhã passa do limite", 30, 1, 950, true, false, "0,00"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        executar(QStringLiteral("delete from Parcela"));
        executar(QStringLiteral("delete from Cheque"));
        executar(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, vlValor, "
                                "dtVencimento, vlAmortizado) values ('L1', 5, 'F', 'L1-1/1', 50, :d, 0)"),
                 {{"d", servidor.addDays(caso.vencimento)}});
        if (caso.bomPara != 99)
            executar(QStringLiteral("insert into Cheque (nrCodigo, cdPessoa, vlCheque, dtBompara, dsstatus) "
                                    "values (1, 5, 100, :b, 'A')"),
                     {{"b", servidor.addDays(caso.bomPara)}});
        tela->totaisNF->_vTotalNF = Currency::deDouble(caso.total);
        bool pedida = false;
        QString emAtraso;
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TFrmLiberaVendas*>(QApplication::activeModalWidget());
            if (!form) return;
            pedida = true;
            emAtraso = form->EdtParcelaAtraso->text();
            QTest::keyClick(form->EdtSenha, Qt::Key_Escape);
        });
        EXPECT_EQ(tela->verificarFinanceiro(Currency()), caso.passa);
        EXPECT_EQ(pedida, caso.liberacaoPedida);
        EXPECT_EQ(emAtraso, QString::fromLatin1(caso.emAtraso));
        EXPECT_TRUE(roteiro.mostradas().empty());
    }
}

// The server's date unreadable (its answer is not a date): the operator is
// told why the check could not be made and the tender stays closed; no
// release is offered on figures counted by no day. PostgreSQL only: the
// answer is made foreign there by a function of the same name ahead of the
// server's own; SQLite's date comes from inside the library.
TEST_P(CreditoAposMeiaNoite, DataDoServidorIlegivelNaoLibera) {
    if (GetParam() != db::Motor::PostgreSQL) GTEST_SKIP() << "a resposta da data só é trocada no PostgreSQL";
    executar(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, vlValor, "
                            "dtVencimento, vlAmortizado) values ('L1', 5, 'F', 'L1-1/1', 50, :d, 0)"),
             {{"d", servidor.addDays(30)}});
    executar(QStringLiteral("create function public.to_char(timestamp without time zone, text) returns text "
                            "language sql as 'select ''31/02/2024''::text'"));
    executar(QStringLiteral("set search_path to public, pg_catalog"));
    ASSERT_FALSE(db::lerDataDoServidor(modulo().conexao()).isValid());
    tela->totaisNF->_vTotalNF = Currency::deDouble(10);
    bool pedida = false;
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TFrmLiberaVendas*>(QApplication::activeModalWidget());
        if (!form) return;
        pedida = true;
        QTest::keyClick(form->EdtSenha, Qt::Key_Escape);
    });
    EXPECT_FALSE(tela->verificarFinanceiro(Currency()));
    EXPECT_FALSE(pedida);
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto,
              QStringLiteral("Não foi possível verificar a situação financeira do cliente. Motivo: A data do "
                             "servidor não pôde ser lida; sem ela não se contam as parcelas em atraso nem os "
                             "cheques pré-datados."));
}

INSTANCIAR_EM_CADA_BANCO(CreditoAposMeiaNoite);

} // namespace

} // namespace arquivo_CreditoPelaDataDoServidorTest
