// The sale tab's price table (retail or wholesale) across a stop and the
// restore of the open sale, when it is not the customer's own: the
// cancellation of an item counts the drinks again (precosAoCancelarItem), so
// a wholesale customer's tab goes back to retail with fewer than thirty
// drinks and its lines are priced again, while a tab that made the thirty
// stays wholesale; an installation that prices without the customer's type
// keeps a wholesale customer at retail. The restore brings back the lines at
// the prices the screen showed and the table the tab was at: the next item
// read is priced as it would have been without the stop.

#include <gtest/gtest.h>

#include "core/Funcoes.h"
#include "core/Permissoes.h"
#include "customers/Destinatario.h"
#include "platform/Excecao.h"
#include "sale/store/EspelhoVenda.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/CenarioTela.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_TabelaDaAbaNaVoltaTest {

namespace {

class TabelaDaAbaNaVolta : public TesteEmModulo, protected CenarioTela {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    void TearDown() override {
        fechar();
        TesteEmModulo::TearDown();
    }

    static Ajuste ajuste(bool semTipoDoCliente) {
        return [semTipoDoCliente](TPrincipal& t) {
            t.isNFC = true;
            t.perfil.atacadoPorQuantidadeGrupo = true;
            t.perfil.precosAoReprecificar = true;
            t.perfil.precosAoCancelarItem = true;
            t.perfil.destinatario.precoSemTipoDoCliente = semTipoDoCliente;
        };
    }

    // Code and price of each live line, then the tab's table.
    QStringList foto() const {
        QStringList r;
        if (tela->listaDeItensNF)
            for (const TItemNF* i : *tela->listaDeItensNF)
                r << i->_codigo + QLatin1Char('/') + floatParaTexto(i->_quantidade) + QLatin1Char('/') +
                         i->_PrecoReal.formatar(2);
        r << (tela->precoDeVarejo ? QStringLiteral("varejo") : QStringLiteral("atacado"));
        return r;
    }

    QString precoDaUltima() const {
        return tela->listaDeItensNF && !tela->listaDeItensNF->isEmpty()
                   ? tela->listaDeItensNF->Items(tela->listaDeItensNF->Count() - 1)->_PrecoReal.formatar(2)
                   : QString();
    }

    // The final consumer, identified as the identification leaves the tab:
    // at the customer's own table, or at retail where the installation
    // prices without the customer's type; the recipient file written as it
    // writes it.
    void identificarConsumidor(bool semTipoDoCliente) {
        consumidorFinal();
        tela->precoDeVarejo = semTipoDoCliente || getTipoPreco(modulo().conexao(), 1);
        tela->preencherEspelhoNFDestinatario();
    }

    QTemporaryDir pasta;
};

TEST_P(TabelaDaAbaNaVolta, CancelamentoQueMudaATabelaVoltaComoEstava) {
    struct Caso {
        const char* nome;
        bool clienteDeAtacado;
        bool semTipoDoCliente;          // perfil.destinatario.precoSemTipoDoCliente
        std::function<void()> vender;
        QStringList esperado;           // the lines and the table after the cancellation
        const char* arrozDepois;        // the rice (3) read next
    };
    const auto cancelar = [this](const char* linha) {
        permitir({permissao::CANCELAR_VENDA_OU_ITEM});
        respostas << QString::fromLatin1(linha);
        tecla(Qt::Key_F3);
    };
    const Caso casos[] = {
        // Water at its wholesale 2,20 and the rice at 23,50; the rice
        // cancelled leaves one drink: the tab goes to retail, the water to
        // 2,50. The restore once brought the water at 2,20 and the tab at
        // the customer's wholesale (the next rice at 23,50).
        {"cliente de atacado volta ao varejo",
         true,
         false,
         [&] {
             ler(QStringLiteral("2"));
             ler(QStringLiteral("3"));
             ASSERT_EQ(precoDaUltima(), QStringLiteral("23,50"));
             cancelar("2");
         },
         {QStringLiteral("2/1/2,50"), QStringLiteral("varejo")},
         "24,90"},
        // Thirty drinks made the tab wholesale; the rice cancelled leaves
        // the thirty: the tab stays wholesale.
        {"trinta bebidas seguem no atacado",
         false,
         false,
         [&] {
             tela->edtQtdC->setText(QStringLiteral("29"));
             ler(QStringLiteral("2"));
             ler(QStringLiteral("1"));
             ler(QStringLiteral("3"));
             cancelar("3");
         },
         {QStringLiteral("2/29/2,20"), QStringLiteral("1/1/"), QStringLiteral("atacado")},
         "23,50"},
        // The installation prices without the customer's type: a wholesale
        // customer's tab starts and stays at retail, nothing cancelled. The
        // restore once took the customer's wholesale (the next rice at 23,50).
        {"cliente de atacado sem o tipo do cliente",
         true,
         true,
         [&] { ler(QStringLiteral("2")); },
         {QStringLiteral("2/1/2,50"), QStringLiteral("varejo")},
         "24,90"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        executar(QStringLiteral("update Cliente set dsAtacado = :A where cdPessoa = 1"),
                 {{"A", c.clienteDeAtacado ? QStringLiteral("S") : QStringLiteral("N")}});
        ASSERT_EQ(getTipoPreco(modulo().conexao(), 1), !c.clienteDeAtacado);
        fechar();
        for (const char* nome : {"EspelhoKE.txt", "EspelhoKEDest.txt"}) QFile::remove(pasta.filePath(QLatin1String(nome)));
        abrir(pasta.path(), ajuste(c.semTipoDoCliente));
        identificarConsumidor(c.semTipoDoCliente);
        EXPECT_NO_FATAL_FAILURE(c.vender());
        const QStringList antes = foto();
        // The refrigerant's price is the demo's; only its presence matters.
        ASSERT_EQ(antes.size(), c.esperado.size()) << antes.join(QLatin1Char(' ')).toStdString();
        for (int i = 0; i < antes.size(); ++i)
            EXPECT_TRUE(antes.at(i).startsWith(c.esperado.at(i))) << antes.at(i).toStdString();
        fechar();
        abrir(pasta.path(), ajuste(c.semTipoDoCliente));
        tela->restaurarVendaPendente();
        EXPECT_EQ(foto(), antes);
        ler(QStringLiteral("3"));
        EXPECT_EQ(precoDaUltima(), QString::fromLatin1(c.arrozDepois));
        tela->cancelarTela(1, false, false);
    }
}

INSTANCIAR_EM_CADA_BANCO(TabelaDaAbaNaVolta);

// The file's side, without a screen: the table line written only when the
// restore would not take the tab's table from the customer, and read back
// after the lines (never as a pre-sale, whose items would replace them).
class PassosDaTabela : public ITelaEspelho {
public:
    bool opcoesDestinatarioNFe(TOpcoesDestinatarioNFe&) override { return false; }
    void restaurarDestinatario(const TLinhaEspelhoDestinatario& l) override { passos << QStringLiteral("dest ") + l.codigo; }
    void recarregarPrevenda(int numero) override { passos << QStringLiteral("prevenda %1").arg(numero); }
    void reentrarItem(const TLinhaEspelhoItem& l) override { passos << QStringLiteral("item ") + l.codigo; }
    void restaurarDescontoDoPagamento(Currency percentual) override {
        passos << QStringLiteral("desconto ") + percentual.formatar(2);
    }
    void restaurarAtacado() override { passos << QStringLiteral("atacado"); }
    void restaurarVarejo() override {
        if (falharVarejo) throw Excecao(QStringLiteral("sem tela"));
        passos << QStringLiteral("varejo");
    }
    QStringList passos;
    bool falharVarejo = false;
};

TEST(TabelaDaAbaNoEspelho, LinhaDaTabelaSoQuandoNaoEADoClienteEVoltaDepoisDasLinhas) {
    // tab at retail?, customer at retail?, the table line
    const struct {
        bool varejo, varejoDoCliente;
        QStringList linhas;
    } escritas[] = {
        {true, true, {}},
        {false, true, {QStringLiteral("ATACADO")}},
        {false, false, {QStringLiteral("ATACADO")}},
        {true, false, {QStringLiteral("VAREJO")}},
    };
    for (const auto& e : escritas)
        EXPECT_EQ(linhasEspelhoKitsETabela(nullptr, e.varejo, e.varejoDoCliente), e.linhas)
            << e.varejo << e.varejoDoCliente;

    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString itens = pasta.filePath(nomeEspelhoItens());
    const QString dest = pasta.filePath(nomeEspelhoDestinatario());
    const auto escrever = [](const QString& caminho, const QByteArray& bytes) {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    escrever(itens, "1|2|1|2,5\r\n");
    const struct {
        const char* nome;
        QByteArray destinatario;
        bool falharVarejo;
        QStringList passos;
        bool varejo, atacado;
        QString parada;
    } casos[] = {
        {"varejo", "1|8|NFC-e||CONSUMIDOR|1\r\nVAREJO\r\n", false,
         {QStringLiteral("dest 1"), QStringLiteral("item 2"), QStringLiteral("varejo")}, true, false, {}},
        {"varejo antes do desconto", "1|8|NFC-e||CONSUMIDOR|1\r\nDESCONTO|5\r\nVAREJO\r\n", false,
         {QStringLiteral("dest 1"), QStringLiteral("item 2"), QStringLiteral("varejo"), QStringLiteral("desconto 5,00")},
         true, false, {}},
        {"atacado", "1|8|NFC-e||CONSUMIDOR|1\r\nATACADO\r\n", false,
         {QStringLiteral("dest 1"), QStringLiteral("item 2"), QStringLiteral("atacado")}, false, true, {}},
        {"sem linha: a do cliente", "1|8|NFC-e||CONSUMIDOR|1\r\n", false,
         {QStringLiteral("dest 1"), QStringLiteral("item 2")}, false, false, {}},
        {"varejo recusado", "1|8|NFC-e||CONSUMIDOR|1\r\nVAREJO\r\n", true,
         {QStringLiteral("dest 1"), QStringLiteral("item 2")}, false, false, QStringLiteral("tabela de varejo: sem tela")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        escrever(dest, c.destinatario);
        PassosDaTabela passos;
        passos.falharVarejo = c.falharVarejo;
        const TResultadoReplay r = reproduzirEspelhos(itens, dest, passos);
        EXPECT_EQ(passos.passos, c.passos);
        EXPECT_EQ(r.varejo, c.varejo);
        EXPECT_EQ(r.atacado, c.atacado);
        EXPECT_EQ(r.prevendas, 0);
        EXPECT_EQ(r.parada, c.parada);
    }
}

}  // namespace

} // namespace arquivo_TabelaDaAbaNaVoltaTest
