// A withdrawal stored whose receipt (the A4 way: Texto.txt and the print
// command) could not be printed: the operation stays as stored, the
// previous Texto.txt stays, no command runs, and the operator is told the
// launch was saved but its receipt not printed, with why. On both engines,
// through the real receipt printing.

#include <gtest/gtest.h>

#include "core/LogEventos.h"
#include "payment/CaixaOperacoes.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "printing/ComprovanteCaixa.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/DiscoCheio.h"
#include "tests/printing/ComprovanteTeste.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ComprovanteCaixaNaoImpressoTest {

namespace {

const QString CONFIRMADO = QStringLiteral("Lançamento confirmado com sucesso!");
QString naoImpresso(const QString& numero) {
    return QStringLiteral("O lançamento ") + numero + QStringLiteral(" foi salvo, mas o comprovante não foi impresso.\rMotivo: ");
}

// The real receipt printing, with what surrounds the file's write (the full
// disk only there: the till's own files and a SQLite store stay writable).
class ImpressaoComEntorno : public IImpressaoCaixa {
public:
    explicit ImpressaoComEntorno(TComprovanteCaixa& real) : real_(real) {}
    void impressaoSuprimSangriaAbertura(const QString& titulo, const QString& rotulo, const QString& justificativa,
                                        const QString& lancamento, Currency valor) override {
        if (entorno)
            entorno([&] { real_.impressaoSuprimSangriaAbertura(titulo, rotulo, justificativa, lancamento, valor); });
        else
            real_.impressaoSuprimSangriaAbertura(titulo, rotulo, justificativa, lancamento, valor);
    }
    std::function<void(const std::function<void()>&)> entorno;

private:
    TComprovanteCaixa& real_;
};

class ComprovanteCaixaNaoImpresso : public TesteEmBanco, public ComprovanteBase {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        registro = std::make_unique<TRegistroDeEventos>(conexao());
        anterior = definirImpressaoCaixa(&impressao);
    }
    void TearDown() override {
        definirImpressaoCaixa(anterior);
        registro.reset();
        TesteEmBanco::TearDown();
    }
    TCaixaOperacoes operacao() {
        TCaixaOperacoes op(conexao(), *registro);
        op.codigoOperador = QStringLiteral("17");
        op.dataServidor = QStringLiteral("10/05/2024");
        op.numeroDoCaixaECF = QStringLiteral("03");
        op.vTurno = QStringLiteral("2");
        op.textoBarraDeStatus = QStringLiteral("MARIA | Cx. 03 | Turno 2 | N");
        op.pastaDoCaixa = pastaDoCaixa.path();
        return op;
    }
    QStringList caixas() {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select dsLancamento, vlValor, dsDeb_Cred from Caixa order by dsLancamento"));
        q.open();
        QStringList r;
        for (; !q.eof(); q.next())
            r << q.campo(0).asString() + QLatin1Char('|') + q.campo(1).asCurrency().formatar(2) + QLatin1Char('|') +
                     q.campo(2).asString();
        return r;
    }

    QTemporaryDir pastaDoCaixa;
    TComprovanteCaixa comprovante{imp};
    ImpressaoComEntorno impressao{comprovante};
    IImpressaoCaixa* anterior = nullptr;
    std::unique_ptr<TRegistroDeEventos> registro;
};

TEST_P(ComprovanteCaixaNaoImpresso, SangriaSalvaSemComprovanteDitaAoOperador) {
    const struct {
        const char* nome;
        std::function<void()> antes;                                  // the folder before the withdrawal
        std::function<void(const std::function<void()>&)> entorno;   // around the receipt
        QByteArray textoDepois;                                       // Texto.txt after it
    } casos[] = {
        // Before, the failed write ended the receipt with no message: the
        // operator read only "Lançamento confirmado com sucesso!".
        {"disco cheio", [] {}, [](const std::function<void()>& f) { DiscoCheio cheio; f(); }, "antigo"},
        {"Texto.txt ausente", [this] { QFile::remove(pasta.filePath(QStringLiteral("Texto.txt"))); },
         [](const std::function<void()>& f) { f(); }, QByteArray()},
    };
    QStringList guardadas;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString numero = QString::number(guardadas.size() + 1);
        escrever(QStringLiteral("Texto.txt"), "antigo");
        comandos.clear();
        caso.antes();
        impressao.entorno = caso.entorno;
        ComprovantesA4Falsos a4;
        ui::RoteiroAtivo roteiro;
        auto op = operacao();
        EXPECT_EQ(op.salvarSupSangAberturaCaixa(CAIXA_SANGRIA, Currency::deBruto(1505000), QString(),
                                                QStringLiteral("Troco excedente"), SANGRIA_DINHEIRO),
                  numero);
        // Stored as it was asked, once.
        guardadas << numero + QStringLiteral("|150,50|D");
        EXPECT_EQ(caixas(), guardadas);
        // Nothing printed: the previous file stays, no command ran.
        EXPECT_EQ(lerTexto(), caso.textoDepois);
        EXPECT_TRUE(comandos.isEmpty()) << S(comandos.join(QLatin1Char('|')));
        // The screen's copies were shown; the operator is told the paper one was not printed.
        EXPECT_EQ(a4.previas.size(), 2);
        QStringList textos;
        for (const ui::Mensagem& m : roteiro.mostradas()) textos << m.texto;
        ASSERT_FALSE(textos.isEmpty());
        EXPECT_EQ(textos.first(), CONFIRMADO);
        EXPECT_TRUE(textos.last().startsWith(naoImpresso(numero))) << S(textos.join(QStringLiteral(" // ")));
        EXPECT_TRUE(textos.last().contains(QStringLiteral("Texto.txt"))) << S(textos.last());
    }
}

INSTANCIAR_EM_CADA_BANCO(ComprovanteCaixaNaoImpresso);

}  // namespace

} // namespace arquivo_ComprovanteCaixaNaoImpressoTest
