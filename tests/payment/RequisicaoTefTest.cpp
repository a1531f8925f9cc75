// The amount of a TEF Dial payment request, byte by byte: the file the
// client reads carries the cents of the exact amount, as the card dialog
// and the CNC write them ("0.00" without the comma).

#include <gtest/gtest.h>

#include "payment/ClassesPagamento.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "platform/ui/Mensagem.h"
#include "tests/payment/TefTeste.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_RequisicaoTefTest {

using namespace teste_tef;

namespace {

class RequisicaoTef : public ::testing::Test {
protected:
    void SetUp() override {
        banco = std::make_unique<BancoDeTeste>(db::Motor::SQLite);
        cadastrarCartoes(banco->conexao());
        cartao = std::make_unique<TPagamentoEmCartao>(&banco->conexao());
    }
    // The request left in the folder by a client that never answers.
    QString requisicao(const std::function<bool(QString&)>& pedir) {
        QFile::remove(raiz.req(QStringLiteral("IntPos.001")));
        QString id;
        EXPECT_FALSE(pedir(id)) << "nenhum cliente responde";
        if (!QFileInfo::exists(raiz.req(QStringLiteral("IntPos.001")))) return QString();
        return fromWindows1252(bytesDe(raiz.req(QStringLiteral("IntPos.001"))))
            .replace(QStringLiteral("001-000 = ") + id + QStringLiteral("\r\n"), QStringLiteral("001-000 = {id}\r\n"));
    }
    RaizTef raiz;
    EsperaVirtual espera;
    EsperaInstalada instalada{&espera};
    std::unique_ptr<BancoDeTeste> banco;
    std::unique_ptr<TPagamentoEmCartao> cartao;
    ui::RoteiroAtivo roteiro;
};

QString crt(const char* centavos) {
    return QStringLiteral("000-000 = CRT\r\n001-000 = {id}\r\n002-000 = 7 \r\n003-000 = ") +
           QString::fromLatin1(centavos) + QStringLiteral("\r\n999-999 = 0\r\n");
}

TEST_F(RequisicaoTef, ValorDoPedidoEmCentavosDoDecimalExato) {
    const struct {
        const char* valor;
        const char* centavos;
    } casos[] = {{"25,90", "2590"}, {"0,01", "001"}, {"1234,5", "123450"}, {"2,675", "268"},
                 {"1,005", "101"},  {"0,145", "015"}, {"100", "10000"},   {"99999999999,9951", "10000000000000"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        const Currency valor = *Currency::deTexto(QString::fromLatin1(c.valor));
        EXPECT_EQ(requisicao([&](QString& id) { return cartao->requisitarTEF(QStringLiteral("7"), valor, id); }),
                  crt(c.centavos));
        // The amount typed as text sends the same bytes.
        EXPECT_EQ(requisicao([&](QString& id) {
                      return cartao->requisitarTEF(QStringLiteral("7"), QString::fromLatin1(c.valor), id);
                  }),
                  crt(c.centavos));
    }
}

// A text that is no amount sends nothing and says why (the client would
// have charged "1.234.56" read its own way).
TEST_F(RequisicaoTef, TextoQueNaoEValorNaoEnviaNada) {
    for (const char* texto : {"abc", "", "1,2,3", "1.234.56"}) {
        SCOPED_TRACE(texto);
        QString id;
        EXPECT_FALSE(cartao->requisitarTEF(QStringLiteral("7"), QString::fromLatin1(texto), id));
        EXPECT_TRUE(cartao->mensagemTef.startsWith(QStringLiteral("O valor da transação TEF não é válido")))
            << cartao->mensagemTef.toStdString();
        EXPECT_FALSE(QFileInfo::exists(raiz.req(QStringLiteral("IntPos.001"))));
        EXPECT_TRUE(id.isEmpty());
    }
}

}  // namespace

} // namespace arquivo_RequisicaoTefTest
