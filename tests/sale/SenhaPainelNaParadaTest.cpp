// The panel ticket and the turnstile of a sale whose till stopped between
// the COMMIT and those steps. The number the counter gave and the comandas
// the sale finished are kept in the sale's mark (written before the COMMIT,
// in the store), and the next login, finding the sale stored, prints the
// same ticket and names its number to the operator (the panel calls it and
// the customer must hold it), and lets the comandas out.

#include <gtest/gtest.h>

#include "core/Funcoes.h"
#include "core/LogEventos.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "printing/ComprovanteSenhaPainel.h"
#include "sale/store/EspelhoVenda.h"
#include "sale/store/MarcaDaVenda.h"
#include "sale/store/VendaGravadaNoLogin.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/printing/ComprovanteTeste.h"
#include "tests/sale/VendaDeCem.h"

#include <QDir>
#include <QTemporaryDir>

#include <optional>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_SenhaPainelNaParadaTest {

namespace {

// The till's printer as the restore drives it: what it was asked to print.
class PassosAnotados : public IPassosVendaGravada {
public:
    bool imprimirPedido(const TPedidoReimpressao& pedido) override {
        pedidos << pedido.numero;
        return true;
    }
    bool abrirGaveta() override { return false; }
    void imprimirSenhaPainel(const QString& senha, const TPedidoReimpressao& pedido) override {
        if (!falhaDaSenha.isEmpty()) throw Excecao(falhaDaSenha);
        QStringList codigos;
        for (const TItemReimpressao& i : pedido.itens) codigos << i.codigo;
        senhas << senha + QLatin1Char('|') + pedido.numero + QLatin1Char('|') + codigos.join(QLatin1Char(','));
    }
    bool liberarNaCatraca(const QList<int>& comandas) override {
        for (int c : comandas) catraca << c;
        return true;
    }
    QStringList pedidos;
    QStringList senhas;
    QList<int> catraca;
    QString falhaDaSenha;
};

class SenhaPainelNaParada : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        preparar();
    }

    void preparar() {
        db::Conexao& c = conexao();
        c.executar(QStringLiteral("update Sequencial set nrPedidos = 123, nrNotaD1 = 41"));
        c.executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, dsAtivo) values (5, 'CLIENTE', 'S')"));
        c.executar(QStringLiteral("insert into Produto (cdProduto, nmProduto, nrQtdReal) values (101, 'A', 10)"));
    }

    ui::RoteiroAtivo roteiro;
};

} // namespace

// The sale is stored with its mark and the till stops there (no ticket, no
// receipt). The next login settles it: the order and the ticket 042 come
// out once, and the message names the ticket; a printer that fails on the
// ticket still leaves its number with the operator; a second login (stopped
// before the mark went) prints nothing again and names the number still.
// Without the panel nothing of it: no ticket, no word of one, and the mark
// is the line an older version wrote. A sale of comandas lets them out at
// the turnstile the same way. (Before, the ticket's number and the comandas
// were in no row and not in the mark: the login printed the order alone,
// said nothing of the ticket the panel was about to call and let nobody out.)
TEST_P(SenhaPainelNaParada, VendaAchadaGravadaNoLoginImprimeASenhaELiberaAsComandas) {
    struct Caso {
        const char* nome;
        bool painel;
        bool comandas;   // the sale of pre-sale 500, with comanda 57 and 58 merged into it
        const char* falhaDaSenha;
        const char* mensagem;
        QStringList senhas;
        const char* segunda;   // how the second login's message ends
    };
    const Caso casos[] = {
        {"painel", true, false, "",
         "O lançamento 000124 foi gravado. O pedido foi impresso. A senha do painel 042 foi impressa.",
         {QStringLiteral("042|000124|101")},
         " A senha do painel desta venda é 042 e pode não ter sido impressa: informe-a ao cliente."},
        {"senha sem papel", true, false, "sem papel",
         "O lançamento 000124 foi gravado. O pedido foi impresso. A senha do painel 042 não foi impressa (sem papel): "
         "informe-a ao cliente.",
         {},
         " A senha do painel desta venda é 042 e pode não ter sido impressa: informe-a ao cliente."},
        {"sem painel", false, false, "", "O lançamento 000124 foi gravado. O pedido foi impresso.", {},
         " reimprima-o em Outras opções (F9), \"Reimprimir Pedido...\"."},
        {"comandas", false, true, "",
         "O lançamento 500 foi gravado. As comandas 57, 58 foram liberadas na catraca. O pedido foi impresso.",
         {},
         " O pedido pode não ter sido impresso: se preciso, reimprima-o em Outras opções (F9), \"Reimprimir "
         "Pedido...\"."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        if (&caso != casos) {
            banco_ = std::make_unique<BancoDeTeste>(GetParam());
            preparar();
        }
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(QStringLiteral("EspelhoKEGravado.txt"));

        VendaDeCem venda(conexao());
        venda.dinheiro(100, 100);
        venda.v.painel = caso.painel;
        TLista<TPrevenda> prevendas;
        const QList<int> mesas{0};
        if (caso.comandas) {
            conexao().executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdCliente) values (500, 5)"));
            conexao().executar(QStringLiteral("insert into Comanda (nrComanda, nrOrcamento, finalizada, "
                                              "OrcamentoPrincipal) values (57, 500, 0, null), (58, 501, 1, 500)"));
            auto p = TPrevenda::Novo();
            p->_numero = QStringLiteral("500");
            p->_codigoCliente = 5;
            prevendas.Add(std::move(p));
            venda.v.listaDePrevendas = &prevendas;
            venda.v.listaDeMesas = &mesas;
            venda.v.UsaDulmDelivery = true;
        }
        const QString numero = caso.comandas ? QStringLiteral("500") : QStringLiteral("000124");
        std::optional<TMarcaVendaGravada> prevista;
        TGravacaoVenda g(conexao(), nullptr);
        g.antesDoContador = [&](const TMarcaVendaGravada& m) { prevista = m; };
        g.antesDaConfirmacao = [&](const TLancamentoReservado&) {
            ASSERT_TRUE(g.marcaReservada());
            guardarMarcaVendaGravada(caminho, *g.marcaReservada());
        };
        ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v))
            << (roteiro.mostradas().empty() ? std::string() : roteiro.mostradas()[0].texto.toStdString());
        EXPECT_EQ(g.numeroDaNota, numero);
        const QString senha = caso.painel ? QStringLiteral("042") : QString();
        EXPECT_EQ(g.sequenciaPainel, senha);
        // The mark expected before the counter is the one stored under it:
        // nothing to write again while the counter is held.
        ASSERT_TRUE(prevista);
        EXPECT_EQ(linhaMarcaVendaGravada(*prevista), linhaMarcaVendaGravada(*g.marcaReservada()));

        // The program stops here; the next login reads the mark.
        const std::optional<TMarcaVendaGravada> marca = lerArquivoMarcaVendaGravada(caminho);
        ASSERT_TRUE(marca);
        EXPECT_EQ(marca->senhaPainel, senha);
        EXPECT_EQ(marca->comandasParaLiberar, caso.comandas ? QList<int>({57, 58}) : QList<int>());
        EXPECT_EQ(pegaCampoDelimitado(linhaMarcaVendaGravada(*marca), QStringLiteral("|"), 12), senha);
        TRegistroDeEventos registro(conexao());
        PassosAnotados passos;
        passos.falhaDaSenha = QString::fromUtf8(caso.falhaDaSenha);
        EXPECT_EQ(concluirVendaAchadaGravada(conexao(), registro, *marca, passos), QString::fromUtf8(caso.mensagem));
        EXPECT_EQ(passos.pedidos, QStringList{numero});
        EXPECT_EQ(passos.senhas, caso.senhas);
        EXPECT_EQ(passos.catraca, caso.comandas ? QList<int>({57, 58}) : QList<int>());

        // Stopped again before the mark went: nothing printed twice, the
        // number told all the same.
        PassosAnotados outra;
        const QString segunda = concluirVendaAchadaGravada(conexao(), registro, *marca, outra);
        EXPECT_TRUE(outra.pedidos.isEmpty());
        EXPECT_TRUE(outra.senhas.isEmpty());
        EXPECT_TRUE(outra.catraca.isEmpty());
        EXPECT_TRUE(segunda.endsWith(QString::fromUtf8(caso.segunda))) << segunda.toStdString();
        EXPECT_EQ(segunda.contains(QStringLiteral("As comandas 57, 58 podem não ter sido liberadas na catraca: se "
                                                  "preciso, libere-as pela catraca.")),
                  caso.comandas)
            << segunda.toStdString();
    }
}

INSTANCIAR_EM_CADA_BANCO(SenhaPainelNaParada);

// The mark's panel field: read back as written; a mark without it (an older
// version's, or a sale without the panel) reads as no ticket.
TEST(MarcaVendaGravadaSenha, LidaComoGravadaEAusenteNaMarcaAntiga) {
    TMarcaVendaGravada m;
    m.numero = QStringLiteral("000124");
    m.status = QStringLiteral("1");
    m.cdPessoa = 5;
    m.caixa = 3;
    m.data = QDate(2026, 12, 18);
    m.valor = Currency::deDouble(100);
    const QString semSenha = linhaMarcaVendaGravada(m);
    EXPECT_EQ(pegaCampoDelimitado(semSenha, QStringLiteral("|"), 12), QString());
    EXPECT_EQ(lerMarcaVendaGravada(semSenha).senhaPainel, QString());
    m.senhaPainel = QStringLiteral("007");
    const QString comSenha = linhaMarcaVendaGravada(m);
    EXPECT_EQ(comSenha, semSenha + QStringLiteral("|007"));
    const TMarcaVendaGravada lida = lerMarcaVendaGravada(comSenha);
    EXPECT_EQ(lida.senhaPainel, QStringLiteral("007"));
    EXPECT_EQ(lida.numero, QStringLiteral("000124"));
    EXPECT_EQ(lida.momento, MomentoDaEscrita::AntesDoCommit);
}

namespace {
class SenhaPainelNaImpressora : public ::testing::Test, public ComprovanteBase {};
} // namespace

// The ticket printed by the restore is the sale's: Texto.txt with the
// ticket's lines (the sale's date and hour, its items) and the panel's
// command. Without the command the restore is told (no box at the login).
// The comandas go to the shift's turnstile folder.
TEST_F(SenhaPainelNaImpressora, TicketDaVendaPeloComandoDoPainel) {
    TPedidoReimpressao pedido;
    pedido.numero = QStringLiteral("000124");
    pedido.dataHora = QDateTime(QDate(2026, 12, 17), QTime(23, 58, 10));
    pedido.itens << TItemReimpressao{QStringLiteral("101"), QStringLiteral("AGUA"), 2, Currency(), Currency()}
                 << TItemReimpressao{QStringLiteral("7"), QStringLiteral("PAO"), 1.25, Currency(), Currency()};
    TPassosVendaGravadaNaImpressora passos(imp, TEmpresaReimpressao{}, 5);
    ui::RoteiroAtivo roteiro;
    try {
        passos.imprimirSenhaPainel(QStringLiteral("042"), pedido);
        ADD_FAILURE() << "sem o comando do painel a senha foi dada como impressa";
    } catch (const Excecao& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("falta o comando de impressão da senha")))
            << e.mensagem().toStdString();
    }
    EXPECT_TRUE(roteiro.mostradas().empty());
    EXPECT_TRUE(comandos.isEmpty());

    escrever(QStringLiteral("printsenha.sh"), "#!/bin/sh\n");
    passos.imprimirSenhaPainel(QStringLiteral("042"), pedido);
    EXPECT_TRUE(roteiro.mostradas().empty());
    EXPECT_EQ(comandos, QStringList{comandoEsperado(QStringLiteral("printsenha.sh"))});
    TLista<TItemNF> itens;
    for (const TItemReimpressao& i : pedido.itens) {
        auto item = TItemNF::Novo();
        item->_codigo = i.codigo;
        item->_descricao = i.descricao;
        item->_quantidade = i.quantidade;
        itens.Add(std::move(item));
    }
    const QStringList linhas = linhasSenhaPainel(QStringLiteral("042"), QStringLiteral("17/12/2026"),
                                                 QStringLiteral("23:58:10"), &itens, QString());
    EXPECT_EQ(lerTexto(), ansi(linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    EXPECT_EQ(linhas[4], QStringLiteral("2,00 101 AGUA"));

    // The turnstile: nothing without its folder; with it, a file per comanda.
    EXPECT_FALSE(passos.liberarNaCatraca({57, 58}));
    QTemporaryDir catraca;
    turno.caminhoXMLCatraca = catraca.path();
    EXPECT_TRUE(passos.liberarNaCatraca({57, 58}));
    EXPECT_EQ(QDir(catraca.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("0000000057.xml"), QStringLiteral("0000000058.xml")}));
}

} // namespace arquivo_SenhaPainelNaParadaTest
