#include <gtest/gtest.h>

#include "core/DataModulo.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "customers/CdCliente.h"
#include "customers/FrmReceberParcial.h"
#include "customers/TelaVendaClientes.h"
#include "payment/FrmDesconto.h"
#include "payment/FrmPagamento.h"
#include "payment/FrmPagamentoCartao.h"
#include "payment/FrmTefTela.h"
#include "payment/TelaVendaPagamento.h"
#include "platform/Excecao.h"
#include "platform/fs/Pastas.h"
#include "sale/screen/FrmPrincipal.h"

#include <QTemporaryDir>

#include <memory>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_PortasDaTelaTest {

// The doors through which payment/ and customers/ reach the sale screen:
// they answer for the screen `Principal` points at, whichever screen built
// them, and without one the forms get the answers of a till with no sale
// screen (the data module's connection, empty values, the refusal "A tela de
// venda não está aberta.").

namespace {

// The data module (connection closed) and the installation folder a sale
// screen is built on.
class PortasDaTela : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pasta.isValid());
        definirPastaInstalacao(pasta.path());
        moduloAnterior = DModulo;
        DModulo = &dm;
        principalAnterior = Principal;
        Principal = nullptr;
    }
    void TearDown() override {
        Principal = principalAnterior;
        DModulo = moduloAnterior;
        definirPastaInstalacao(QString());
    }

    // The message of what the context threw; empty when it did not throw.
    template <typename F>
    static QString recusa(F&& pergunta) {
        try {
            pergunta();
        } catch (const std::exception& e) {
            return mensagemDe(e);
        }
        return QString();
    }

    // What the forms get while no screen is pointed at.
    void esperarSemTela() {
        EXPECT_EQ(telaVendaPagamento(), nullptr);
        EXPECT_EQ(telaVendaClientes(), nullptr);
        const QString fechada = QStringLiteral("A tela de venda não está aberta.");
        EXPECT_EQ(contextoPagamento().conexao(), &dm.Conexao);
        EXPECT_EQ(recusa([] { contextoPagamento().codigoCliente(); }), fechada);
        EXPECT_EQ(recusa([] { contextoPagamento().descontoDocumento(); }), fechada);
        EXPECT_EQ(recusa([] { contextoDesconto().codigoOperador(); }), fechada);
        int supervisor = -1;
        EXPECT_FALSE(contextoDesconto().liberarPorSupervisor(QStringLiteral("613"), QStringLiteral("t"), supervisor));
        const TContextoCartaoTela cartao = contextoCartao();
        EXPECT_EQ(cartao.conexao, &dm.Conexao);
        EXPECT_FALSE(cartao.emVenda);
        EXPECT_TRUE(cartao.numeroDaNota.isEmpty());
        EXPECT_EQ(contextoAdmTefTela().operador, 0);
        EXPECT_EQ(contextoComprovanteTefTela().impressora, nullptr);
        EXPECT_EQ(contextoBaixaDoCaixa().permissoes, nullptr);
        EXPECT_EQ(contextoBaixaDoCaixa().registro, nullptr);
        EXPECT_EQ(contextoCadastroClienteDoCaixa().permissoes, nullptr);
    }

    QTemporaryDir pasta;
    TDModulo dm;
    TDModulo* moduloAnterior = nullptr;
    TPrincipal* principalAnterior = nullptr;
};

// The forms read the screen `Principal` points at, not the one last built:
// a screen built but not pointed at gives the answers of no screen, and
// pointing at it gives its values.
TEST_F(PortasDaTela, RespondemPelaTelaQuePrincipalAponta) {
    esperarSemTela();

    auto tela = std::make_unique<TPrincipal>();
    esperarSemTela();

    Principal = tela.get();
    tela->numeroDaNota = QStringLiteral("000123");
    tela->totaisNF = std::make_unique<TImpostosNF>();
    tela->modeloImpressora = QStringLiteral("EPSON");
    tela->vTurno = QStringLiteral("2");
    tela->numeroDoCaixaECF = QStringLiteral("07");
    tela->turno.codigoOperador = QStringLiteral("51");
    tela->turno.dataServidor = QStringLiteral("02/05/2024");
    tela->perfil.alteraVencimentoCartao = true;
    tela->statStbPrincipal->setTexto(0, QStringLiteral("CAIXA | Cx. 07"));

    ASSERT_NE(telaVendaPagamento(), nullptr);
    ASSERT_NE(telaVendaClientes(), nullptr);
    EXPECT_EQ(&telaVendaPagamento()->creditosReferenciados(), &tela->creditosReferenciados);
    EXPECT_EQ(contextoPagamento().codigoCliente(), 0);   // no recipient yet
    EXPECT_EQ(contextoDesconto().codigoOperador(), 51);

    const TContextoCartaoTela cartao = contextoCartao();
    EXPECT_TRUE(cartao.emVenda);
    EXPECT_EQ(cartao.numeroDaNota, QStringLiteral("000123"));
    EXPECT_EQ(cartao.modeloImpressora, QStringLiteral("EPSON"));
    EXPECT_TRUE(cartao.alteraVencimento);
    const TContextoAdmTef adm = contextoAdmTefTela();
    EXPECT_EQ(adm.operador, 51);
    EXPECT_EQ(adm.turno, 2);
    EXPECT_EQ(adm.caixa, 7);
    EXPECT_EQ(adm.dataNegocio, QDate(2024, 5, 2));
    EXPECT_EQ(contextoComprovanteTefTela().impressora, tela->PdvPosPrinter.get());

    const TContextoBaixa baixa = contextoBaixaDoCaixa();
    EXPECT_EQ(baixa.permissoes, &tela->turno.permissoes);
    EXPECT_EQ(baixa.registro, &tela->registroDeEventos);
    EXPECT_EQ(baixa.dataNegocio, QDate(2024, 5, 2));
    EXPECT_EQ(baixa.textoBarraDeStatus, QStringLiteral("CAIXA | Cx. 07"));
    EXPECT_EQ(baixa.turno, 2);
    EXPECT_EQ(baixa.caixa, 7);

    // A business date the shift cannot read: the settlement takes today.
    tela->turno.dataServidor = QStringLiteral("2024-05-02");
    EXPECT_EQ(contextoBaixaDoCaixa().dataNegocio, QDate::currentDate());

    Principal = nullptr;
    esperarSemTela();
    tela.reset();
    esperarSemTela();
}

// The doors stay while any screen lives, whichever goes first, and a source
// installed over them after the screens were built is left in place.
TEST_F(PortasDaTela, FicamEnquantoHouverTelaENaoDerrubamOutraOrigem) {
    auto primeira = std::make_unique<TPrincipal>();
    auto segunda = std::make_unique<TPrincipal>();
    Principal = primeira.get();
    primeira->numeroDaNota = QStringLiteral("1");

    segunda.reset();
    ASSERT_NE(telaVendaPagamento(), nullptr);
    EXPECT_EQ(contextoCartao().numeroDaNota, QStringLiteral("1"));
    ASSERT_NE(telaVendaClientes(), nullptr);

    // Another source over the screen's: the screen's end leaves it.
    const OrigemTelaVendaPagamento outra = [] { return static_cast<ITelaVendaPagamento*>(nullptr); };
    definirOrigemTelaVendaPagamento(outra);
    primeira.reset();   // Principal goes back to nullptr
    EXPECT_EQ(definirOrigemTelaVendaPagamento(nullptr), outra);
    EXPECT_EQ(telaVendaClientes(), nullptr);

    // A new screen after the last one went installs its doors again.
    auto terceira = std::make_unique<TPrincipal>();
    Principal = terceira.get();
    EXPECT_NE(telaVendaPagamento(), nullptr);
    EXPECT_NE(telaVendaClientes(), nullptr);
    Principal = nullptr;
    terceira.reset();
    EXPECT_EQ(telaVendaPagamento(), nullptr);
}

} // namespace

} // namespace arquivo_PortasDaTelaTest
