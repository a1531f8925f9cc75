// Pre-sales loaded into the real sale screen from the keyboard (F5, the
// number, Enter), on both engines: what the grid, the lists, the in-use mark
// and the mirror show after each kind of load, and what two tills do when
// they reach for the same pre-sale at the same time, while loading and while
// storing.

#include <gtest/gtest.h>
#include "sale/dialogs/FrmEditarItem.h"

#include "core/Funcoes.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "platform/db/Query.h"
#include "sale/store/EspelhoVenda.h"
#include "sale/store/GravacaoVenda.h"
#include "sale/imports/ImportacaoPrevenda.h"
#include "sale/store/MarcasPrevenda.h"
#include "sale/screen/PosGravacaoVenda.h"
#include "customers/FrmNotaCidada.h"
#include "tests/fixtures/CaixaPeloProxy.h"
#include "tests/fixtures/FolgaDeCarga.h"
#include "tests/fixtures/GatilhoDeFalha.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/CaixasAoMesmoTempo.h"
#include "tests/sale/CenarioGravacao.h"
#include "tests/sale/CenarioTela.h"

#include <QCheckBox>
#include <QTableWidget>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QDeadlineTimer>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>

#include <QRegularExpression>

#include <atomic>
#include <barrier>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ImportacaoPrevendaTest {

namespace {

// One item of a pre-sale: product, quantity, price charged, price before
// the item discount.
struct ItemPrevenda {
    int produto;
    double quantidade;
    double preco;
    double precoCheio;
};

struct Prevenda {
    int numero = 123;
    int cliente = 2;
    int vendedor = 4;
    QString forma = QStringLiteral("0");
    double valor = 29.9;
    int objeto = 0;
    QString flag;
    QString emUso = QStringLiteral("N");
    int conferido = 1;
    QList<ItemPrevenda> itens{{2, 2, 2.5, 2.5}, {3, 1, 24.9, 24.9}};
};

class ImportacaoPrevenda : public TesteEmModulo, protected CenarioTela {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        abrir(pasta.path(), [](TPrincipal& t) { t.isNFC = true; });
    }

    void TearDown() override {
        fechar();
        TesteEmModulo::TearDown();
    }

public:
    using TesteEmModulo::executar;
    using CenarioTela::respostas;

    void gravar(const Prevenda& p) {
        executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, cdCliente, dsFlag, dtEmissao, nrDesconto, "
                                "vlValor, vlTaxaEntrega, dsFormatacao, tipoPedido, dsImpresso, dsEmUso, Conferido, "
                                "nrObjeto) values (:n, :v, :c, :f, :d, 0, :valor, 0, :forma, 'P', 'N', :uso, :conf, :obj)"),
                 {{"n", p.numero},
                  {"v", p.vendedor},
                  {"c", p.cliente},
                  {"f", p.flag},
                  {"d", QDateTime(QDate::currentDate(), QTime(9, 0))},
                  {"valor", p.valor},
                  {"forma", p.forma},
                  {"uso", p.emUso},
                  {"conf", p.conferido},
                  {"obj", p.objeto}});
        int k = 0;
        for (const ItemPrevenda& i : p.itens)
            executar(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, "
                                    "vlDesconto, valorDesconto, descontoItem, dsSituacao) values (:n, :k, :p, :q, "
                                    ":preco, :cheio, 0, 0, 'A')"),
                     {{"n", p.numero}, {"k", ++k}, {"p", i.produto}, {"q", i.quantidade}, {"preco", i.preco},
                      {"cheio", i.precoCheio}});
    }

    // The file of this till's marks in the sale's folder (read by path: once
    // the screen is closed the working folder is no longer the sale's).
    QString arquivoDeMarcas() const { return QDir(pasta.path()).filePath(nomeEspelhoMarcasPrevenda()); }

    QString emUso(int numero) {
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select dsEmUso from Orcamento where nrOrcamento = :n"));
        q.param(QStringLiteral("n"), numero);
        q.open();
        return q.eof() ? QStringLiteral("?") : q.campo(QStringLiteral("dsEmUso")).asString().trimmed();
    }

    // The till the row records as the mark's owner ("caixa/id"; empty: none).
    QString dono(int numero) {
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select cdCaixaEmUso, idEmUso from Orcamento where nrOrcamento = :n"));
        q.param(QStringLiteral("n"), numero);
        q.open();
        if (q.eof() || q.campo(1).isNull()) return QString();
        return QString::number(q.campo(0).asInteger()) + QLatin1Char('/') + q.campo(1).asString();
    }

    // The recipient already chosen: person `codigo` in SP.
    void destinatario(int codigo) {
        DadosDestinatario d;
        d.codigo = QString::number(codigo);
        d.UF = QStringLiteral("SP");
        d.indFinal = 1;
        d.idDest = 1;
        d.indIEDest = QStringLiteral("9");
        d.tipoDestinatario = QStringLiteral("PFSEMIE");
        tela->dest = TDestinatario2G::NovoDestinatario(d);
    }

    // F5, the number typed (or pasted, with blanks) and Enter.
    void digitarPrevenda(const QString& numero, bool colar = false) {
        focarCodigo();
        QTest::keyClick(tela->edtCodigoC, Qt::Key_F5);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), tela->edtPrevendaC);
        if (colar)
            tela->edtPrevendaC->setText(numero);
        else
            QTest::keyClicks(tela->edtPrevendaC, numero);
        QTest::keyClick(tela->edtPrevendaC, Qt::Key_Return);
        QApplication::processEvents();
    }

protected:
    QStringList numerosCarregados() const {
        QStringList r;
        if (tela->listaDePrevendas)
            for (const TPrevenda* p : *tela->listaDePrevendas) r << p->_numero;
        return r;
    }

    QTemporaryDir pasta;
};

// --- the table of loads --------------------------------------------------------------

struct CasoCarga {
    const char* nome;
    std::function<void(ImportacaoPrevenda&, Prevenda&, TPrincipal&)> preparar;
    QString digitado;
    bool colar = false;
    QStringList carregadas;     // listaDePrevendas after the load
    QStringList grade;          // code|quantity|price of the rows
    QString marca;              // dsEmUso of pre-sale 123 afterwards
    QString mensagem;           // the last message shown ("" none)
};

} // namespace

TEST_P(ImportacaoPrevenda, TabelaDeCargas) {
    const QStringList itensPadrao{QStringLiteral("2|2,000|2,50"), QStringLiteral("3|1,000|24,90")};
    const QString emAlteracao = QStringLiteral("Pré-Venda/Orçamento está em alteração. Verifique!");
    const std::vector<CasoCarga> casos{
        {"brancos entre os dígitos", {}, QStringLiteral("1 2 3"), true, {QStringLiteral("000123")}, itensPadrao,
         QStringLiteral("S"), QString()},
        {"outra forma de pagamento",
         [](ImportacaoPrevenda& t, Prevenda& p, TPrincipal&) {
             Prevenda outra;
             outra.numero = 124;
             outra.forma = QStringLiteral("2");
             t.gravar(outra);
             t.gravar(p);
             t.digitarPrevenda(QStringLiteral("123"));
             p.numero = 0;
         },
         QStringLiteral("124"), false, {QStringLiteral("000123")}, itensPadrao, QStringLiteral("S"),
         QStringLiteral("Só é permitido adicionar mais de uma pré-vendas, se forem do mesmo cliente e possuam a forma "
                        "de pagamento iguais.")},
        {"a mesma duas vezes",
         [](ImportacaoPrevenda& t, Prevenda& p, TPrincipal&) {
             t.gravar(p);
             t.digitarPrevenda(QStringLiteral("123"));
             p.numero = 0;
         },
         QStringLiteral("123"), false, {QStringLiteral("000123")}, itensPadrao, QStringLiteral("S"), QString()},
        {"conferência pendente",
         [](ImportacaoPrevenda&, Prevenda& p, TPrincipal& tela) {
             tela.vConferencia = true;
             p.conferido = 0;
         },
         QStringLiteral("123"), false, {}, {}, QStringLiteral("N"),
         QStringLiteral("Pré-Venda aguardando liberação da conferência!")},
        {"presa por outro caixa",
         [](ImportacaoPrevenda&, Prevenda& p, TPrincipal& tela) {
             tela.vPreVendaEmUso = true;
             p.emUso = QStringLiteral("S");
         },
         QStringLiteral("123"), false, {}, {}, QStringLiteral("S"), emAlteracao},
        {"reservada ao carregar",
         [](ImportacaoPrevenda&, Prevenda&, TPrincipal& tela) { tela.vPreVendaEmUso = true; },
         QStringLiteral("123"), false, {QStringLiteral("000123")}, itensPadrao, QStringLiteral("S"), QString()},
        {"O.S. não finalizada na BRIMDEX",
         [](ImportacaoPrevenda&, Prevenda& p, TPrincipal& tela) {
             tela.perfil.ordemServicoFinalizadaNaPrevenda = true;
             tela.vPreVendaEmUso = true;
             p.objeto = 5;
         },
         QStringLiteral("123"), false, {}, {}, QStringLiteral("N"),
         QStringLiteral("Finalize a OS antes de gerar o financeiro")},
        {"valor zero, reservada e devolvida",
         [](ImportacaoPrevenda&, Prevenda& p, TPrincipal& tela) {
             tela.vPreVendaEmUso = true;
             p.valor = 0;
         },
         QStringLiteral("123"), false, {}, {}, QStringLiteral("N"), QStringLiteral("Ausencia de produtos nesta pré-venda")},
        {"comanda sem F6",
         [](ImportacaoPrevenda& t, Prevenda&, TPrincipal& tela) {
             tela.UsaDulmDelivery = true;
             t.executar(QStringLiteral("insert into Comanda (nrComanda, nrOrcamento, finalizada) values (57, 123, 0)"));
         },
         QStringLiteral("123"), false, {}, {}, QStringLiteral("N"),
         QStringLiteral("Esse é um lançamento de comanda, pressione F6 ou clique no botão comanda.")},
        {"cliente que não existe",
         [](ImportacaoPrevenda& t, Prevenda& p, TPrincipal& tela) {
             tela.vPreVendaEmUso = true;
             p.cliente = 99;
             p.vendedor = 0;
             t.destinatario(99);
         },
         QStringLiteral("123"), false, {}, {}, QStringLiteral("N"),
         QStringLiteral("O cliente 99 desta pré-venda não está cadastrado.")},
        {"outro cliente na venda",
         [](ImportacaoPrevenda& t, Prevenda&, TPrincipal& tela) {
             tela.vPreVendaEmUso = true;
             t.destinatario(3);
         },
         QStringLiteral("123"), false, {}, {}, QStringLiteral("N"),
         QStringLiteral("O cliente selecionado nesse pedido, difere do cliente desta pré-venda ou O.S.!")},
        {"não encontrada", {}, QStringLiteral("999"), false, {}, {}, QStringLiteral("N"),
         QStringLiteral("Pré-Venda ou O.S. não encontrada")},
        {"preço cheio com desconto do item",
         [](ImportacaoPrevenda&, Prevenda& p, TPrincipal& tela) {
             tela.mostrarDescontoItemPrevenda = true;
             p.itens = {{2, 1, 10, 12}};
             p.valor = 10;
         },
         QStringLiteral("123"), false, {QStringLiteral("000123")}, {QStringLiteral("2|1,000|12,00")},
         QStringLiteral("S"), QString()},
        {"markup de 10 na ZOKRUVEST",
         [](ImportacaoPrevenda& t, Prevenda& p, TPrincipal& tela) {
             tela.perfil.markupNaPrevenda = true;
             t.respostas << QStringLiteral("10");
             p.itens = {{2, 1, 5, 5}};
             p.valor = 5.5;
         },
         QStringLiteral("123"), false, {QStringLiteral("000123")}, {QStringLiteral("2|1,000|5,50")},
         QStringLiteral("S"), QString()},
        // 1,00 plus 13,495 % is 1,13495: 1,1350 at the price's four places,
        // so 1,14 in the grid (the double nearest 1,13495 lies below it).
        {"markup com empate na quinta casa",
         [](ImportacaoPrevenda& t, Prevenda& p, TPrincipal& tela) {
             tela.perfil.markupNaPrevenda = true;
             t.respostas << QStringLiteral("13,495");
             p.itens = {{2, 1, 1, 1}};
             p.valor = 1.14;
         },
         QStringLiteral("123"), false, {QStringLiteral("000123")}, {QStringLiteral("2|1,000|1,14")},
         QStringLiteral("S"), QString()},
        // A markup out of its grammar is told and asked again: "1a5" is not
        // 15 %, "-10" is not a 10 % cut, "abc" not a markup of nothing.
        {"markup fora da gramática, corrigido",
         [](ImportacaoPrevenda& t, Prevenda& p, TPrincipal& tela) {
             tela.perfil.markupNaPrevenda = true;
             t.respostas << QStringLiteral("1a5") << QStringLiteral("10");
             p.itens = {{2, 1, 5, 5}};
             p.valor = 5.5;
         },
         QStringLiteral("123"), false, {QStringLiteral("000123")}, {QStringLiteral("2|1,000|5,50")},
         QStringLiteral("S"),
         QString::fromUtf8("«1a5» não é uma porcentagem de aumento: digite só algarismos, com uma vírgula antes das "
                           "casas decimais (por exemplo 7,5).")},
        {"markup negativo, desistido",
         [](ImportacaoPrevenda& t, Prevenda& p, TPrincipal& tela) {
             tela.perfil.markupNaPrevenda = true;
             t.respostas << QStringLiteral("-10");
             p.itens = {{2, 1, 5, 5}};
             p.valor = 5;
         },
         QStringLiteral("123"), false, {QStringLiteral("000123")}, {QStringLiteral("2|1,000|5,00")},
         QStringLiteral("S"), QString::fromUtf8("«-10» não é uma porcentagem de aumento: a porcentagem não pode ser negativa.")},
        {"aba NF-e: só o registro",
         [](ImportacaoPrevenda&, Prevenda&, TPrincipal&) {},
         QStringLiteral("123"), false, {QStringLiteral("000123")}, {}, QStringLiteral("S"), QString()},
    };

    for (const CasoCarga& c : casos) {
        SCOPED_TRACE(c.nome);
        Prevenda p;
        destinatario(2);
        if (c.preparar) c.preparar(*this, p, *tela);
        if (p.numero != 0) gravar(p);
        const int mensagensAntes = static_cast<int>(roteiro.mostradas().size());
        const bool abaNFe = QString::fromUtf8(c.nome).startsWith(QStringLiteral("aba NF-e"));
        if (abaNFe) {
            // The NF-e tab with the recipient already there (its tab guard
            // is not what is tried here).
            const QSignalBlocker bloqueio(tela->pgcNFC);
            tela->pgcNFC->setCurrentWidget(tela->tsNFE);
            EXPECT_TRUE(tela->carregarPrevendaSelecionada(c.digitado.toInt()));
            tela->pgcNFC->setCurrentWidget(tela->tsNFC);
        } else {
            digitarPrevenda(c.digitado, c.colar);
        }

        EXPECT_EQ(numerosCarregados(), c.carregadas);
        // The grid's lines (code, quantity, unit price) and the list agree.
        QStringList linhas;
        for (int l = 1; l < tela->sgProdutosC->rowCount(); ++l)
            if (!celula(l, 1).isEmpty()) linhas << celula(l, 1) + QLatin1Char('|') + celula(l, 4) + QLatin1Char('|') + celula(l, 5);
        EXPECT_EQ(linhas, c.grade);
        EXPECT_EQ(tela->listaDeItensNF ? tela->listaDeItensNF->Count() : 0, linhas.size());
        EXPECT_EQ(emUso(123), c.marca);
        const auto& mostradas = roteiro.mostradas();
        const QString ultima = static_cast<int>(mostradas.size()) > mensagensAntes ? mostradas.back().texto : QString();
        EXPECT_EQ(ultima, c.mensagem);
        // The recipient mirror names the pre-sale while it is loaded.
        EXPECT_EQ(bytes(QStringLiteral("EspelhoKEDest.txt")).contains("000123"), !c.carregadas.isEmpty() && !abaNFe)
            << bytes(QStringLiteral("EspelhoKEDest.txt")).toStdString();

        tela->cancelarTela(1, false, false);
        tela->vConferencia = tela->vPreVendaEmUso = tela->UsaDulmDelivery = tela->mostrarDescontoItemPrevenda = false;
        tela->perfil = PerfilInstalacao();
        respostas.clear();
        for (const char* t : {"Comanda", "IteOrcamento", "Orcamento"})
            executar(QStringLiteral("delete from %1 where nrOrcamento >= 100 and nrOrcamento < 1000").arg(QLatin1String(t)));
    }
}

// An item another program cancelled is read by the mark as the shared
// database compares it: 'c' (and, where the column holds it, 'C ') is 'C',
// and the load leaves the item out, as the search and the merge do. Any
// other mark, empty or none, is an item to charge.
TEST_P(ImportacaoPrevenda, ItemCanceladoPorOutroProgramaEmQualquerCaixa) {
    const QStringList soAAgua{QStringLiteral("2|2,000|2,50")};
    const QStringList asDuas{QStringLiteral("2|2,000|2,50"), QStringLiteral("3|1,000|24,90")};
    std::vector<std::pair<QVariant, QStringList>> casos{{QStringLiteral("C"), soAAgua},
                                                        {QStringLiteral("c"), soAAgua},
                                                        {QStringLiteral("A"), asDuas},
                                                        {QString(QLatin1String("")), asDuas},
                                                        {QVariant(QMetaType::fromType<QString>()), asDuas}};
    // PostgreSQL keeps the column's one character; SQLite keeps what it is given.
    if (modulo().conexao().motor() == db::Motor::SQLite) casos.push_back({QStringLiteral("C "), soAAgua});
    for (const auto& [marca, grade] : casos) {
        SCOPED_TRACE(marca.isNull() ? std::string("NULL") : "'" + marca.toString().toStdString() + "'");
        destinatario(2);
        Prevenda p;
        p.valor = grade.size() == 1 ? 5.0 : 29.9;
        gravar(p);
        executar(QStringLiteral("update IteOrcamento set dsSituacao = :m where nrOrcamento = 123 and cdProduto = 3"),
                 {{"m", marca}});
        digitarPrevenda(QStringLiteral("123"));
        EXPECT_EQ(numerosCarregados(), QStringList{QStringLiteral("000123")});
        QStringList linhas;
        for (int l = 1; l < tela->sgProdutosC->rowCount(); ++l)
            if (!celula(l, 1).isEmpty()) linhas << celula(l, 1) + QLatin1Char('|') + celula(l, 4) + QLatin1Char('|') + celula(l, 5);
        EXPECT_EQ(linhas, grade);
        tela->cancelarTela(1, false, false);
        for (const char* t : {"IteOrcamento", "Orcamento"})
            executar(QStringLiteral("delete from %1 where nrOrcamento = 123").arg(QLatin1String(t)));
    }
}

// A discounted line of a pre-sale keeps the discount as its own: flag and
// value, and the sale adds up to what the pre-sale was worth.
TEST_P(ImportacaoPrevenda, DescontoDoItemEValorDaPrevenda) {
    tela->mostrarDescontoItemPrevenda = true;
    destinatario(2);
    Prevenda p;
    p.itens = {{2, 1, 10, 12}, {3, 1, 24.9, 24.9}};
    p.valor = 34.9;
    gravar(p);
    digitarPrevenda(QStringLiteral("123"));
    ASSERT_TRUE(tela->listaDeItensNF);
    ASSERT_EQ(tela->listaDeItensNF->Count(), 2);
    const TItemNF* primeiro = tela->listaDeItensNF->Items(0);
    EXPECT_TRUE(primeiro->_itemDePrevenda);
    EXPECT_EQ(celula(1, 5), QStringLiteral("12,00"));
    ASSERT_TRUE(tela->totaisNF);
    EXPECT_EQ(tela->getValorTotalNF(), Currency::deDouble(34.9));
}

// The mark of the load: a pre-sale loaded and then abandoned (F4 reset) is
// free again; one loaded under BRUQ was never marked.
TEST_P(ImportacaoPrevenda, MarcaDeUsoAteALimpezaENadaNaBruq) {
    destinatario(2);
    gravar(Prevenda{});
    digitarPrevenda(QStringLiteral("123"));
    EXPECT_EQ(emUso(123), QStringLiteral("S"));
    tela->cancelarTela(1, false, false);
    EXPECT_EQ(emUso(123), QStringLiteral("N"));

    tela->perfil.prevendasSemBaixa = true;
    tela->vPreVendaEmUso = true;
    destinatario(2);
    digitarPrevenda(QStringLiteral("123"));
    EXPECT_EQ(numerosCarregados(), QStringList{QStringLiteral("000123")});
    EXPECT_EQ(emUso(123), QStringLiteral("N"));
}

// A claim the database refuses: told with the reason, nothing loaded, the
// pre-sale left free; once the database takes writes again it loads.
TEST_P(ImportacaoPrevenda, ReservaQueFalhaAvisaENaoCarrega) {
    tela->vPreVendaEmUso = true;
    destinatario(2);
    gravar(Prevenda{});
    db::Conexao& c = modulo().conexao();
    criarGatilhoDeFalha(c, QStringLiteral("reserva_recusada"), QStringLiteral("Orcamento"),
                        QStringLiteral("NEW.dsEmUso = 'S'"), QStringLiteral("sem escrita no orcamento"));
    digitarPrevenda(QStringLiteral("123"));
    removerGatilhoDeFalha(c, QStringLiteral("reserva_recusada"), QStringLiteral("Orcamento"));
    ASSERT_EQ(textosMostrados().size(), 1);
    EXPECT_TRUE(textosMostrados()[0].startsWith(QStringLiteral("Não foi possível reservar a pré-venda. Motivo: ")))
        << textosMostrados()[0].toStdString();
    EXPECT_TRUE(textosMostrados()[0].contains(QStringLiteral("sem escrita no orcamento")))
        << textosMostrados()[0].toStdString();
    EXPECT_TRUE(numerosCarregados().isEmpty());
    EXPECT_TRUE(tela->listaDeItensEstaVazia());
    EXPECT_EQ(emUso(123), QStringLiteral("N"));

    roteiro.roteiro().mostradas.clear();
    tela->edtPrevendaC->clear();
    digitarPrevenda(QStringLiteral("123"));
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(numerosCarregados(), QStringList{QStringLiteral("000123")});
    EXPECT_EQ(emUso(123), QStringLiteral("S"));
}

// Rows of a procedure that has no descontoItem column (an older shared
// database): each such row is told about the issuing program once and still
// loads, its flag decided by the prices alone; a row that has the column
// is not told.
TEST_P(ImportacaoPrevenda, SemDescontoItemNaProcedureAvisaECarrega) {
    tela->mostrarDescontoItemPrevenda = true;
    destinatario(2);
    ASSERT_TRUE(tela->registrarPrevendaCarregada(QStringLiteral("123"), 2, QString(), Currency(), QStringLiteral("P"),
                                                 QString(), 0, Currency::deBruto(419000), 4));
    struct Linha {
        int produto;
        double preco, precoCheio;
        std::optional<bool> descontoItem;
    };
    const Linha dados[] = {
        {2, 10, 12, std::nullopt},   // cheaper than its full price: flagged, 2,00 off
        {3, 5, 5, std::nullopt},     // at its full price: not flagged
        {6, 24.9, 24.9, false},      // the column there: nothing told
    };
    QList<TLinhaOrcamento> linhas;
    for (const Linha& d : dados) {
        TLinhaOrcamento l;
        l.cdCliente = 2;
        l.vlvalor = Currency::deDouble(41.9);
        l.nrOrcamento = 123;
        l.cdProduto = QString::number(d.produto);
        l.nrQtd = 1;
        l.vlPreco = Currency::deDouble(d.preco);
        l.vlDesconto = Currency::deDouble(d.precoCheio);
        l.descontoItem = d.descontoItem;
        linhas << l;
    }
    EXPECT_TRUE(tela->carregarItensPrevenda(tela->sgProdutosC, linhas, false));
    const QString aviso = QStringLiteral("Para resolver esse problema, feche esse KELV100, e abra o EMISSOR versão "
                                         "1.0.0.451 ou superior. Feito esse primeiro passo, pode abrir o KELV100 que "
                                         "ele voltará a funcionar.");
    EXPECT_EQ(textosMostrados(), (QStringList{aviso, aviso}));
    QStringList grade;
    for (int l = 1; l < tela->sgProdutosC->rowCount(); ++l)
        if (!celula(l, 1).isEmpty()) grade << celula(l, 1) + QLatin1Char('|') + celula(l, 5);
    EXPECT_EQ(grade, (QStringList{QStringLiteral("2|12,00"), QStringLiteral("3|5,00"), QStringLiteral("6|24,90")}));
    ASSERT_TRUE(tela->listaDeItensNF);
    ASSERT_EQ(tela->listaDeItensNF->Count(), 3);
    EXPECT_TRUE(tela->listaDeItensNF->Items(0)->_temDesconto);
    EXPECT_FALSE(tela->listaDeItensNF->Items(1)->_temDesconto);
    EXPECT_FALSE(tela->listaDeItensNF->Items(2)->_temDesconto);
    EXPECT_TRUE(tela->listaDeItensNF->Items(0)->_itemDePrevenda);
}

// A product whose CST is substituted by the issuer (010) has no sale-tab
// CFOP of its own: the pre-sale item takes the CST the sale tab stores (060)
// and the CFOP of that CST (5405), as a typed item does, never 5102 beside
// CST 060.
TEST_P(ImportacaoPrevenda, CstDaAbaDeVendaDecideOCfopDoItem) {
    executar(QStringLiteral("update Produto set dsSituacaoTributaria = '010', dsCFOPD = NULL, Fabricacao = 'T' "
                            "where cdProduto = 2"));
    destinatario(2);
    Prevenda p;
    p.itens = {{2, 2, 2.5, 2.5}};
    p.valor = 5;
    gravar(p);
    digitarPrevenda(QStringLiteral("123"));
    ASSERT_EQ(numerosCarregados(), QStringList{QStringLiteral("000123")});
    ASSERT_TRUE(tela->listaDeItensNF);
    ASSERT_EQ(tela->listaDeItensNF->Count(), 1);
    const TItemNF* item = tela->listaDeItensNF->Items(0);
    EXPECT_EQ(item->_CST_ICMS, QStringLiteral("060"));
    EXPECT_EQ(item->_CFOP, QStringLiteral("5405"));
}

// Two tills claim one pre-sale at the same moment: exactly one gets it.
TEST_P(ImportacaoPrevenda, DoisCaixasReservamAMesmaPrevenda) {
    gravar(Prevenda{});
    for (int rodada = 0; rodada < 5; ++rodada) {
        SCOPED_TRACE(rodada);
        executar(QStringLiteral("update Orcamento set dsEmUso = NULL where nrOrcamento = 123"));
        std::barrier largada(2);
        const NumerosDosCaixas r = emCaixasAoMesmoTempo(
            banco().stringConexao(), QStringLiteral("Reserva"), 2, 1, [&](db::Conexao& c, int caixa, int) {
                largada.arrive_and_wait();
                return reservarPrevenda(c, 123, {caixa + 1, QStringLiteral("caixa-%1").arg(caixa)}) ==
                               ResultadoReserva::Reservada
                           ? QStringLiteral("sim")
                           : QStringLiteral("não");
            });
        EXPECT_TRUE(r.erros.isEmpty()) << r.erros.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(r.numeros.count(QStringLiteral("sim")), 1) << r.numeros.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(emUso(123), QStringLiteral("S"));
    }
}

// The claim whose COMMIT answer is lost (PostgreSQL through the suite's
// proxy: SQLite loses none): the load is refused with the connection's
// reason, and the operator types the number again. Whether or not the claim
// reached the server, the second claim is this till's (the old claim
// found its own mark and answered «em uso»: the load was refused with
// «Pré-Venda/Orçamento está em alteração» and the pre-sale stayed held by
// nobody's sale until this till's next reset); another till is still
// refused.
TEST_P(ImportacaoPrevenda, ReservaCujaRespostaSePerdeuEDoCaixaNaSegundaVez) {
    if (modulo().conexao().motor() != db::Motor::PostgreSQL) GTEST_SKIP() << "só o PostgreSQL perde a resposta";
    using C = ProxyPostgres::Corte;
    const struct {
        const char* nome;
        C corte;
        const char* marcaDepoisDoCorte;
    } casos[] = {
        {"chegou", C::DepoisDeChegar, "S"},
        {"não chegou", C::AntesDeChegar, "N"},
    };
    gravar(Prevenda{});
    const TDonoDaMarca eu{1, QStringLiteral("caixa-1")};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        executar(QStringLiteral("update Orcamento set dsEmUso = 'N', cdCaixaEmUso = null, idEmUso = null where "
                                "nrOrcamento = 123"));
        auto proxy = proxyNaFrente(banco().stringConexao());
        ASSERT_TRUE(proxy->indisponivel().isEmpty()) << proxy->indisponivel().toStdString();
        auto caixa = caixaPeloProxy(banco().stringConexao(), *proxy);
        caixa->abrir();
        proxy->cortarNo("COMMIT", caso.corte);
        EXPECT_ANY_THROW(reservarPrevenda(*caixa, 123, eu));
        EXPECT_EQ(proxy->cortesFeitos(), 1);
        // The till's side is cut at once; the server finishes the COMMIT it
        // got on its own (awaited here, bounded).
        const QString marca = QString::fromLatin1(caso.marcaDepoisDoCorte);
        for (QDeadlineTimer fim(FOLGA_DE_CARGA_MS); emUso(123) != marca && !fim.hasExpired();) QThread::msleep(20);
        EXPECT_EQ(emUso(123), marca);
        EXPECT_EQ(reservarPrevenda(*caixa, 123, eu), ResultadoReserva::Reservada);
        EXPECT_EQ(emUso(123), QStringLiteral("S"));
        EXPECT_EQ(dono(123), QStringLiteral("1/caixa-1"));
        EXPECT_EQ(reservarPrevenda(modulo().conexao(), 123, {2, QStringLiteral("outro-caixa")}),
                  ResultadoReserva::EmUso);
        EXPECT_EQ(dono(123), QStringLiteral("1/caixa-1"));
    }
}

// The store's claim: two sales that carry the same pre-sale, stored at the
// same time on two connections: one commits, the other writes nothing.
TEST_P(ImportacaoPrevenda, DuasGravacoesDaMesmaPrevendaUmaSo) {
    gravar(Prevenda{});
    std::barrier largada(2);
    const NumerosDosCaixas r = emCaixasAoMesmoTempo(
        banco().stringConexao(), QStringLiteral("Baixa"), 2, 1, [&](db::Conexao& c, int caixa, int) {
            largada.arrive_and_wait();
            db::Transacao t(c);
            db::Query q(c);
            q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, vlValor) values "
                                    "(:n, 'F', 2, 29.9)"));
            q.param(QStringLiteral("n"), QStringLiteral("V%1").arg(caixa));
            q.execSQL();
            baixarPrevendaNaGravacao(q, QStringLiteral("000123"), 123, 2, QStringLiteral("S"), QDate::currentDate(),
                                     QStringLiteral("V%1").arg(caixa));
            t.confirmar();
            return QStringLiteral("V%1").arg(caixa);
        });
    EXPECT_EQ(r.numeros.size(), 1);
    ASSERT_EQ(r.erros.size(), 1);
    EXPECT_EQ(r.erros.first(), QStringLiteral("A pré-venda de número: 000123, já fora faturada anteriormente."));
    db::Query q(modulo().conexao());
    q.setSQL(QStringLiteral("select count(*) as n from Lancto where dsLancamento in ('V1','V2')"));
    q.open();
    EXPECT_EQ(q.campo(QStringLiteral("n")).asInteger(), 1);
    q.setSQL(QStringLiteral("select dsLancamento_1 from Orcamento where nrOrcamento = 123"));
    q.open();
    EXPECT_EQ(q.campo(QStringLiteral("dsLancamento_1")).asString(), r.numeros.value(0));
}

// A pre-sale merged into another (a comanda of it points at the other
// pre-sale), typed in F5 and stored: the store refuses it and writes nothing.
TEST_P(ImportacaoPrevenda, ComandaJuntadaDigitadaNoF5NaoGrava) {
    Prevenda principal;
    principal.numero = 130;
    gravar(principal);
    gravar(Prevenda{});
    executar(QStringLiteral("insert into Comanda (nrComanda, nrOrcamento, finalizada, OrcamentoPrincipal) values "
                            "(58, 123, 0, 130)"));
    destinatario(2);
    digitarPrevenda(QStringLiteral("123"));
    ASSERT_EQ(numerosCarregados(), QStringList{QStringLiteral("000123")});

    // The store's own write of the pre-sale, inside a transaction that
    // also wrote the launch.
    db::Conexao& c = modulo().conexao();
    {
        db::Transacao t(c);
        db::Query q(c);
        q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, vlValor) values ('X1', 'F', 2, 1)"));
        q.execSQL();
        EXPECT_THROW(baixarPrevendaNaGravacao(q, QStringLiteral("000123"), 123, 2, QStringLiteral("S"),
                                              QDate::currentDate(), QStringLiteral("X1")),
                     Excecao);
    }
    db::Query q(c);
    q.setSQL(QStringLiteral("select count(*) as n from Lancto where dsLancamento = 'X1'"));
    q.open();
    EXPECT_EQ(q.campo(QStringLiteral("n")).asInteger(), 0);
    q.setSQL(QStringLiteral("select dsImpresso, dsLancamento_1 from Orcamento where nrOrcamento = 123"));
    q.open();
    EXPECT_EQ(q.campo(QStringLiteral("dsImpresso")).asString().trimmed(), QStringLiteral("N"));
    EXPECT_TRUE(q.campo(QStringLiteral("dsLancamento_1")).isNull());

    // The same under BRUQ, where the pre-sale row is never written.
    {
        db::Transacao t(c);
        db::Query q2(c);
        EXPECT_THROW(conferirPrevendaNaGravacao(q2, QStringLiteral("000123"), 123), Excecao);
        EXPECT_NO_THROW(conferirPrevendaNaGravacao(q2, QStringLiteral("000130"), 130));
    }
}

// --- the in-use mark: set by one load, freed by the same load or the reset ------------------

// A load refused after the mark was set (an item the sale refuses, after the
// recipient and the record) frees what that load set, with the in-use
// settings off (the plain mark) or on (the claim); a mark another till set
// before stays.
TEST_P(ImportacaoPrevenda, RecusaDepoisDaMarcaDevolveSoAPropria) {
    struct Caso {
        const char* nome;
        bool reserva;        // vPreVendaEmUso
        const char* antes;   // dsEmUso before the load
        const char* depois;
    } casos[] = {
        {"marca simples", false, "N", "N"},
        {"reserva", true, "N", "N"},
        {"marca de outro caixa, sem reserva", false, "S", "S"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        tela->vPreVendaEmUso = c.reserva;
        destinatario(2);
        Prevenda p;
        p.emUso = QString::fromLatin1(c.antes);
        gravar(p);
        // Product 3's line cannot be built (its CST is no CST): the load stops at the items.
        executar(QStringLiteral("update IteOrcamento set dsCFOP = '5102' where nrOrcamento = 123"));
        executar(QStringLiteral("update Produto set dsSituacaoTributaria = '9' where cdProduto = 3"));
        digitarPrevenda(QStringLiteral("123"));
        executar(QStringLiteral("update Produto set dsSituacaoTributaria = '000' where cdProduto = 3"));
        EXPECT_TRUE(numerosCarregados().isEmpty());
        EXPECT_TRUE(tela->listaDeItensEstaVazia());
        EXPECT_EQ(emUso(123), QString::fromLatin1(c.depois));
        // Nor does the reset free another till's mark.
        tela->cancelarTela(1, false, false);
        EXPECT_EQ(emUso(123), QString::fromLatin1(c.depois));
        tela->vPreVendaEmUso = false;
        for (const char* t : {"IteOrcamento", "Orcamento"})
            executar(QStringLiteral("delete from %1 where nrOrcamento = 123").arg(QLatin1String(t)));
    }
}

// A pre-sale whose printed state is NULL counts as not printed (as the
// search has it): the load marks it and the reset frees it again.
TEST_P(ImportacaoPrevenda, ImpressoNuloLiberadoPelaLimpeza) {
    gravar(Prevenda{});
    executar(QStringLiteral("update Orcamento set dsImpresso = NULL where nrOrcamento = 123"));
    for (const bool reserva : {false, true}) {
        SCOPED_TRACE(reserva);
        tela->vPreVendaEmUso = reserva;
        destinatario(2);
        digitarPrevenda(QStringLiteral("123"));
        ASSERT_EQ(numerosCarregados(), QStringList{QStringLiteral("000123")});
        EXPECT_EQ(emUso(123), QStringLiteral("S"));
        tela->cancelarTela(1, false, false);
        EXPECT_EQ(emUso(123), QStringLiteral("N"));
    }
}

// The sale taken up again after the till stopped: the pre-sale is claimed
// again, never freed first. Freed meanwhile, it is claimed and loaded. Held
// by the mark this till left (the file of its marks names it), the replay
// owns it: refused, it frees it. Held by another till (not named), a replay
// that is refused leaves the mark as it found it.
TEST_P(ImportacaoPrevenda, RetomadaReclamaEDevolveSoAMarcaPropria) {
    const auto pararComAPrevenda = [this] {
        tela->vPreVendaEmUso = true;
        destinatario(2);
        digitarPrevenda(QStringLiteral("123"));
        ASSERT_EQ(numerosCarregados(), QStringList{QStringLiteral("000123")});
        ASSERT_EQ(emUso(123), QStringLiteral("S"));
        fechar();   // the till stops: the mirror stays, nothing is freed
    };
    const auto retomar = [this] {
        abrir(pasta.path(), [](TPrincipal& t) {
            t.isNFC = true;
            t.vPreVendaEmUso = true;
        });
        tela->restaurarVendaPendente();
    };
    gravar(Prevenda{});

    pararComAPrevenda();
    executar(QStringLiteral("update Orcamento set dsEmUso = 'N' where nrOrcamento = 123"));
    retomar();
    EXPECT_EQ(numerosCarregados(), QStringList{QStringLiteral("000123")})
        << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(emUso(123), QStringLiteral("S"));
    tela->cancelarTela(1, false, false);
    EXPECT_EQ(emUso(123), QStringLiteral("N"));

    pararComAPrevenda();
    // Meanwhile the pre-sale changed hands: the replay's load is refused and
    // frees the mark this till left (before, every till read «em alteração»
    // for good).
    executar(QStringLiteral("update Orcamento set cdCliente = 3 where nrOrcamento = 123"));
    retomar();
    EXPECT_TRUE(numerosCarregados().isEmpty());
    EXPECT_EQ(emUso(123), QStringLiteral("N"));
    EXPECT_TRUE(lerMarcasPrevenda(TPrincipal::caminhoMarcasPrevenda()).isEmpty());
    tela->cancelarTela(1, false, false);

    executar(QStringLiteral("update Orcamento set cdCliente = 2 where nrOrcamento = 123"));
    pararComAPrevenda();
    // The mark is not this till's (another till's claim after it was freed).
    executar(QStringLiteral("update Orcamento set dsEmUso = 'N' where nrOrcamento = 123"));
    ASSERT_EQ(reservarPrevenda(modulo().conexao(), 123, {2, QStringLiteral("outro-caixa")}),
              ResultadoReserva::Reservada);
    executar(QStringLiteral("update Orcamento set cdCliente = 3 where nrOrcamento = 123"));
    retomar();
    EXPECT_TRUE(numerosCarregados().isEmpty());
    EXPECT_EQ(emUso(123), QStringLiteral("S"));
}

// The identification cancelled while a pre-sale is being loaded (no
// recipient yet): a mark this load set before it (the claim of the in-use
// settings) goes; a mark another till set stays, as does the pre-sale when
// this till set none. The claim is named as this till's before the
// identification opens, so a stop there is known at the next login.
TEST_P(ImportacaoPrevenda, IdentificacaoCanceladaSoLiberaAMarcaPropria) {
    struct Caso {
        const char* nome;
        bool reserva;
        const char* antes;
        const char* depois;
    } casos[] = {
        {"marca de outro caixa, sem reserva", false, "S", "S"},
        {"sem marca, sem reserva", false, "N", "N"},
        {"reserva desta carga", true, "N", "N"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        tela->vPreVendaEmUso = c.reserva;
        tela->dest.reset();
        Prevenda p;
        p.emUso = QString::fromLatin1(c.antes);
        gravar(p);
        QString marcaNaIdentificacao;
        QList<int> nomeadas;
        Vigia v = Vigia::quandoAbrir<TFrmNotaCidada>([&](TFrmNotaCidada& f) {
            marcaNaIdentificacao = emUso(123);
            nomeadas = lerMarcasPrevenda(TPrincipal::caminhoMarcasPrevenda());
            f.BtnCancelar->click();
        });
        digitarPrevenda(QStringLiteral("123"));
        EXPECT_TRUE(v.rodou());
        EXPECT_EQ(marcaNaIdentificacao, c.reserva ? QStringLiteral("S") : QString::fromLatin1(c.antes));
        EXPECT_EQ(nomeadas, c.reserva ? QList<int>{123} : QList<int>{});
        EXPECT_TRUE(numerosCarregados().isEmpty());
        EXPECT_EQ(emUso(123), QString::fromLatin1(c.depois));
        tela->cancelarTela(1, false, false);
        EXPECT_EQ(emUso(123), QString::fromLatin1(c.depois));
        EXPECT_TRUE(lerMarcasPrevenda(TPrincipal::caminhoMarcasPrevenda()).isEmpty());
        tela->vPreVendaEmUso = false;
        for (const char* t : {"IteOrcamento", "Orcamento"})
            executar(QStringLiteral("delete from %1 where nrOrcamento = 123").arg(QLatin1String(t)));
    }
}

// The till stops while the identification of a pre-sale load is open: the
// claim is set and named, nothing is on the mirror. The next login frees
// that mark (and only a mark this till named).
TEST_P(ImportacaoPrevenda, ParadaNaIdentificacaoLiberadaNoLogin) {
    gravar(Prevenda{});
    Prevenda outra;
    outra.numero = 124;
    outra.emUso = QStringLiteral("S");   // another till's
    gravar(outra);
    tela->vPreVendaEmUso = true;
    tela->dest.reset();
    QByteArray marcasNaParada;
    QString donoNaParada;
    Vigia v = Vigia::quandoAbrir<TFrmNotaCidada>([&](TFrmNotaCidada& f) {
        QFile arquivo(TPrincipal::caminhoMarcasPrevenda());
        if (arquivo.open(QIODevice::ReadOnly)) marcasNaParada = arquivo.readAll();
        donoNaParada = dono(123);
        f.BtnCancelar->click();
    });
    digitarPrevenda(QStringLiteral("123"));
    ASSERT_TRUE(v.rodou());
    ASSERT_FALSE(marcasNaParada.isEmpty());
    fechar();
    // The state the stop left: the claim set, the file naming it, no mirror.
    ASSERT_FALSE(donoNaParada.isEmpty());
    executar(QStringLiteral("update Orcamento set dsEmUso = 'S', cdCaixaEmUso = :c, idEmUso = :i where nrOrcamento = 123"),
             {{"c", donoNaParada.section(QLatin1Char('/'), 0, 0).toInt()},
              {"i", donoNaParada.section(QLatin1Char('/'), 1)}});
    {
        QFile arquivo(arquivoDeMarcas());
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(marcasNaParada);
    }
    abrir(pasta.path(), [](TPrincipal& t) {
        t.isNFC = true;
        t.vPreVendaEmUso = true;
    });
    tela->restaurarVendaPendente();
    EXPECT_EQ(emUso(123), QStringLiteral("N"));
    EXPECT_EQ(emUso(124), QStringLiteral("S"));
    EXPECT_FALSE(QFileInfo::exists(TPrincipal::caminhoMarcasPrevenda()));
}

// The mark is this till's only while the row says so: across a stop, with
// the mark freed elsewhere (the back office), taken by another till or set
// again by the back office, or with the file of this till's marks lost. The
// next login takes up the pre-sale only where the row holds this till's mark
// or is free; the reset frees only this till's mark. Before, the login
// trusted the file: it loaded a pre-sale another till held (two tills with
// one pre-sale on screen) and its reset freed the other till's mark.
TEST_P(ImportacaoPrevenda, MarcaDoCaixaAtravesDeParadaLiberacaoEOutroCaixa) {
    const TDonoDaMarca outroCaixa{2, QStringLiteral("outro-caixa")};
    const QString emAlteracao = QStringLiteral("Pré-Venda/Orçamento está em alteração. Verifique!");
    const QString emParte = QStringLiteral("A venda em aberto voltou só em parte.");
    struct Caso {
        const char* nome;
        bool reserva;   // vPreVendaEmUso
        std::function<void()> enquantoParado;
        bool carregaNoLogin;
        bool outroDono;          // after the login and after the reset, the other till holds it
        QStringList avisos;      // what the login tells (the start of each text)
    };
    const auto liberarFora = [this] {
        executar(QStringLiteral("update Orcamento set dsEmUso = 'N' where nrOrcamento = 123"));
    };
    const auto outroToma = [&] {
        liberarFora();
        ASSERT_EQ(reservarPrevenda(modulo().conexao(), 123, outroCaixa), ResultadoReserva::Reservada);
    };
    const std::vector<Caso> casos = {
        {"nada mudou", true, [] {}, true, false, {}},
        {"liberada fora", true, liberarFora, true, false, {}},
        {"liberada fora e tomada por outro caixa", true, outroToma, false, true, {emAlteracao, emParte}},
        {"liberada e marcada de novo pela retaguarda", true,
         [&] {
             liberarFora();
             executar(QStringLiteral("update Orcamento set dsEmUso = 'S' where nrOrcamento = 123"));
         },
         false, false, {emAlteracao, emParte}},
        {"arquivo de marcas perdido", true,
         [this] { ASSERT_TRUE(QFile::remove(arquivoDeMarcas())); }, true, false, {}},
        {"marca simples, tomada por outro caixa", false,
         [&] {
             liberarFora();
             ASSERT_TRUE(marcarPrevendaEmUso(modulo().conexao(), 123, outroCaixa));
         },
         true, true, {}},
    };
    const auto abrirCaixa = [this](bool reserva) {
        abrir(pasta.path(), [reserva](TPrincipal& t) {
            t.isNFC = true;
            t.vPreVendaEmUso = reserva;
        });
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        gravar(Prevenda{});
        tela->vPreVendaEmUso = c.reserva;
        destinatario(2);
        digitarPrevenda(QStringLiteral("123"));
        ASSERT_EQ(numerosCarregados(), QStringList{QStringLiteral("000123")});
        const QString desteCaixa = dono(123);
        ASSERT_FALSE(desteCaixa.isEmpty());
        fechar();   // the till stops holding 123

        c.enquantoParado();
        if (HasFatalFailure()) return;

        abrirCaixa(c.reserva);
        roteiro.roteiro().mostradas.clear();
        tela->restaurarVendaPendente();
        EXPECT_EQ(numerosCarregados(), c.carregaNoLogin ? QStringList{QStringLiteral("000123")} : QStringList{});
        QStringList avisos = textosMostrados();
        avisos.removeAll(QStringLiteral("Existe uma venda em aberto. Pressione enter para recuperar as informações!"));
        ASSERT_EQ(avisos.size(), c.avisos.size()) << avisos.join(QStringLiteral(" / ")).toStdString();
        for (qsizetype k = 0; k < avisos.size(); ++k)
            EXPECT_TRUE(avisos[k].startsWith(c.avisos[k])) << avisos[k].toStdString();
        EXPECT_EQ(emUso(123), QStringLiteral("S"));
        if (c.outroDono) {
            EXPECT_EQ(dono(123), QStringLiteral("2/outro-caixa"));
        } else if (c.carregaNoLogin) {
            EXPECT_EQ(dono(123), desteCaixa);
        }

        tela->cancelarTela(1, false, false);
        const bool livre = c.carregaNoLogin && !c.outroDono;
        EXPECT_EQ(emUso(123), livre ? QStringLiteral("N") : QStringLiteral("S"));
        if (c.outroDono) {
            EXPECT_EQ(dono(123), QStringLiteral("2/outro-caixa"));
        }
        EXPECT_TRUE(lerMarcasPrevenda(arquivoDeMarcas()).isEmpty());

        for (const char* t : {"IteOrcamento", "Orcamento"})
            executar(QStringLiteral("delete from %1 where nrOrcamento = 123").arg(QLatin1String(t)));
    }
}

// --- two tills on one pre-sale, under every setting ----------------------------------------

namespace {

// The other till, on a connection of its own: it takes the pre-sale as a
// till with the same settings does (the look of the in-use settings and
// their claim, or the plain mark) and stores a sale of it.
struct OutroCaixa {
    explicit OutroCaixa(const QString& stringConexao) : conexao(QStringLiteral("OutroCaixa")) {
        conexao.definirStringConexao(stringConexao);
        conexao.abrir();
    }

    // True when it holds the sale; `dono` tells whether it set the mark.
    bool carregar(int numero, bool guarda, bool semBaixa) {
        if (guarda) {
            const std::optional<TSituacaoPrevenda> s = lerSituacaoPrevenda(conexao, numero);
            if (!s || s->emUso) return false;
            if (!semBaixa && reservarPrevenda(conexao, numero, meuDono) != ResultadoReserva::Reservada) return false;
            dono = !semBaixa;
        } else if (!semBaixa) {
            dono = marcarPrevendaEmUso(conexao, numero, meuDono);
        }
        return true;
    }

    // The pre-sale's items (2 x 2,50 and 1 x 24,90) paid in cash.
    bool gravar(const QString& numeroExibido, bool semBaixa) {
        cenario_gravacao::VendaEmBranco venda(conexao);
        venda.dest._CODIGO = QStringLiteral("2");
        venda.dest._UF = QStringLiteral("SP");
        venda.dest._codigoVendedor = QStringLiteral("4");
        venda.item(QStringLiteral("2"), 2, 2.5);
        venda.item(QStringLiteral("3"), 1, 24.9);
        venda.pagamento.valor = venda.totais._vTotalNF;
        venda.pagamento.addPagamentoEmDinheiro(venda.totais._vTotalNF, venda.totais._vTotalNF);
        TLista<TPrevenda> prevendas;
        auto p = TPrevenda::Novo();
        p->_numero = numeroExibido;
        p->_codigoCliente = 2;
        prevendas.Add(std::move(p));
        venda.v.listaDePrevendas = &prevendas;
        venda.v.prevendasSemBaixa = semBaixa;
        TGravacaoVenda g(conexao, nullptr);
        const bool gravou = g.salvarNotaFiscal_Fase2(venda.v);
        if (gravou) numeroDaNota = g.numeroDaNota;
        return gravou;
    }

    db::Conexao conexao;
    // Till 2, with a folder of its own.
    const TDonoDaMarca meuDono{2, QStringLiteral("outro-caixa")};
    bool dono = false;
    QString numeroDaNota;
};

} // namespace

// The same pre-sale taken by two tills, under each setting: the in-use
// guard (vPreVendaEmUso), the conference (vConferencia) and the store that
// leaves the pre-sale as it was (prevendasSemBaixa); once with this screen
// first, once with the other till first. One sale is stored; the other till
// is told why, at the load («em alteração», where a setting claims the
// pre-sale) or at the store (already invoiced, never the engine's text); and
// the mark is freed only by the till that set it: the screen's reset leaves
// the other till's mark as it was.
TEST_P(ImportacaoPrevenda, DoisCaixasNaMesmaPrevendaEmCadaAjuste) {
    const QString emAlteracao = QStringLiteral("Pré-Venda/Orçamento está em alteração. Verifique!");
    // The store's refusal names the launch it was storing; the screen's own
    // look before the store (the pre-sale invoiced meanwhile) tells the
    // reason alone.
    const QString jaFaturada = QStringLiteral("A pré-venda de número: 000123, já fora faturada anteriormente.");
    const QRegularExpression faturada(QStringLiteral("^Não foi possível salvar o lançamento de número: \\d+\\. "
                                                     "Motivo: ") +
                                      QRegularExpression::escape(jaFaturada) + QLatin1Char('$'));
    const IImpressaoPedidoVenda* impressao = definirImpressaoPedidoVenda(nullptr);
    OutroCaixa outro(banco().stringConexao());
    const auto todos = [this] {
        return cenario_gravacao::linhas(modulo().conexao(),
                                        QStringLiteral("select dsLancamento from Lancto order by dsLancamento"));
    };
    const QStringList daBase = todos();
    // The launches stored by the tills.
    const auto lancamentos = [&] {
        QStringList r;
        for (const QString& n : todos())
            if (!daBase.contains(n)) r << n;
        return r;
    };
    const auto pagar = [this] {
        return f2([](TfrmPagamento& p) {
            pagarEmDinheiro(p, QStringLiteral("100"));
            confirmarPagamento(p);
        });
    };
    for (const bool emUsoLigado : {false, true})
        for (const bool conferencia : {false, true})
            for (const bool semBaixa : {false, true})
                for (const bool telaPrimeiro : {true, false}) {
                    SCOPED_TRACE(QStringLiteral("em uso %1, conferência %2, sem baixa %3, %4")
                                     .arg(emUsoLigado)
                                     .arg(conferencia)
                                     .arg(semBaixa)
                                     .arg(telaPrimeiro ? QStringLiteral("esta tela primeiro")
                                                       : QStringLiteral("o outro caixa primeiro"))
                                     .toStdString());
                    const bool guarda = emUsoLigado || conferencia;
                    // A setting that claims the pre-sale at the load.
                    const bool reivindica = guarda && !semBaixa;
                    tela->vPreVendaEmUso = emUsoLigado;
                    tela->vConferencia = conferencia;
                    tela->perfil.prevendasSemBaixa = semBaixa;
                    outro.dono = false;
                    outro.numeroDaNota.clear();
                    gravar(Prevenda{});
                    roteiro.roteiro().mostradas.clear();

                    if (telaPrimeiro) {
                        destinatario(2);
                        digitarPrevenda(QStringLiteral("123"));
                        ASSERT_EQ(numerosCarregados(), QStringList{QStringLiteral("000123")})
                            << textosMostrados().join(QStringLiteral(" / ")).toStdString();
                        EXPECT_EQ(emUso(123), semBaixa ? QStringLiteral("N") : QStringLiteral("S"));
                        const bool outroCarregou = outro.carregar(123, guarda, semBaixa);
                        EXPECT_EQ(outroCarregou, !reivindica);
                        EXPECT_FALSE(outro.dono);
                        ASSERT_TRUE(pagar());
                        EXPECT_TRUE(textosMostrados().isEmpty())
                            << textosMostrados().join(QStringLiteral(" / ")).toStdString();
                        const QStringList gravados = lancamentos();
                        ASSERT_EQ(gravados.size(), 1);
                        if (outroCarregou) {
                            EXPECT_FALSE(outro.gravar(QStringLiteral("000123"), semBaixa));
                            ASSERT_EQ(textosMostrados().size(), 1);
                            EXPECT_TRUE(faturada.match(textosMostrados().first()).hasMatch())
                                << textosMostrados().first().toStdString();
                        }
                        EXPECT_EQ(lancamentos(), gravados);
                        EXPECT_EQ(cenario_gravacao::linhas(modulo().conexao(),
                                                           QStringLiteral("select dsLancamento_1 from Orcamento "
                                                                          "where nrOrcamento = 123")),
                                  QStringList{semBaixa ? QStringLiteral("null") : gravados.first()});
                    } else {
                        ASSERT_TRUE(outro.carregar(123, guarda, semBaixa));
                        EXPECT_EQ(outro.dono, !semBaixa);
                        const QString marcaDoOutro = semBaixa ? QStringLiteral("N") : QStringLiteral("S");
                        EXPECT_EQ(emUso(123), marcaDoOutro);
                        destinatario(2);
                        digitarPrevenda(QStringLiteral("123"));
                        EXPECT_EQ(numerosCarregados(),
                                  reivindica ? QStringList{} : QStringList{QStringLiteral("000123")});
                        EXPECT_EQ(textosMostrados(), reivindica ? QStringList{emAlteracao} : QStringList{});
                        // The screen's reset leaves the other till's mark.
                        tela->cancelarTela(1, false, false);
                        EXPECT_EQ(emUso(123), marcaDoOutro);
                        if (!reivindica) {
                            destinatario(2);
                            digitarPrevenda(QStringLiteral("123"));
                            ASSERT_EQ(numerosCarregados(), QStringList{QStringLiteral("000123")});
                        }
                        ASSERT_TRUE(outro.gravar(QStringLiteral("000123"), semBaixa))
                            << textosMostrados().join(QStringLiteral(" / ")).toStdString();
                        if (!reivindica) {
                            roteiro.roteiro().mostradas.clear();
                            pagar();
                            ASSERT_EQ(textosMostrados().size(), 1)
                                << textosMostrados().join(QStringLiteral(" / ")).toStdString();
                            // Written off by the other till: the look finds it;
                            // left as it was: the store finds the other sale.
                            if (semBaixa)
                                EXPECT_TRUE(faturada.match(textosMostrados().first()).hasMatch())
                                    << textosMostrados().first().toStdString();
                            else
                                EXPECT_EQ(textosMostrados().first(), jaFaturada);
                            tela->cancelarTela(1, false, false);
                            EXPECT_EQ(emUso(123), marcaDoOutro);
                        }
                        EXPECT_EQ(lancamentos(), QStringList{outro.numeroDaNota});
                        EXPECT_EQ(cenario_gravacao::linhas(modulo().conexao(),
                                                           QStringLiteral("select dsLancamento_1 from Orcamento "
                                                                          "where nrOrcamento = 123")),
                                  QStringList{semBaixa ? QStringLiteral("null") : outro.numeroDaNota});
                    }

                    tela->cancelarTela(1, false, false);
                    for (const QString& n : lancamentos())
                        for (const char* t : {"Caixa", "Parcela", "IteLcto", "Lancto", "LogEventos"})
                            executar(QStringLiteral("delete from %1 where dsLancamento = :n").arg(QLatin1String(t)),
                                     {{"n", n}});
                    for (const char* t : {"IteOrcamento", "Orcamento"})
                        executar(QStringLiteral("delete from %1 where nrOrcamento = 123").arg(QLatin1String(t)));
                }
    tela->vPreVendaEmUso = tela->vConferencia = false;
    tela->perfil = PerfilInstalacao();
    definirImpressaoPedidoVenda(const_cast<IImpressaoPedidoVenda*>(impressao));
}

INSTANCIAR_EM_CADA_BANCO(ImportacaoPrevenda);

// The item editor on a pre-sale's line and on a line read beside it: the
// exchange voucher mark and the CFOP it writes at once come back with the
// pre-sale after a stop, on the line they were written to (the pre-sale's
// other line as the pre-sale gives it).
TEST_P(ImportacaoPrevenda, RetomadaDevolveOQueOEditorEscreveuNasLinhas) {
    gravar(Prevenda{});
    destinatario(2);
    digitarPrevenda(QStringLiteral("123"));
    ler(QStringLiteral("5"));
    ASSERT_EQ(numerosCarregados(), QStringList{QStringLiteral("000123")});
    ASSERT_TRUE(tela->listaDeItensNF);
    ASSERT_EQ(tela->listaDeItensNF->Count(), 3);
    const auto editar = [this](int linha, const QString& cfop) {
        auto v = Vigia::quandoAbrir<TfrmEditarItem>([cfop](TfrmEditarItem& f) {
            f.chkCupomTroca->click();
            f.edtCFOPItem->setFocus();
            f.edtCFOPItem->selectAll();
            QTest::keyClicks(f.edtCFOPItem, cfop);
            f.chkCupomTroca->setFocus();
            QApplication::processEvents();
            f.reject();
        });
        QTableWidget* g = tela->sgProdutosC;
        const QPoint p = g->visualItemRect(g->item(linha, 0)).center();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, p);
        QApplication::processEvents();
        EXPECT_TRUE(v.rodou()) << linha;
    };
    editar(1, QStringLiteral("5405"));
    editar(3, QStringLiteral("5403"));
    const auto itens = [this] {
        QStringList r;
        if (tela->listaDeItensNF)
            for (const TItemNF* i : *tela->listaDeItensNF)
                r << QStringList{i->_codigo, floatParaTexto(i->_quantidade), i->_CFOP,
                                 i->_imprimeCupomTroca ? QStringLiteral("troca") : QString(),
                                 i->_itemDePrevenda ? QStringLiteral("P") : QStringLiteral("-")}
                         .join(QLatin1Char('|'));
        return r;
    };
    const QStringList antes = itens();
    ASSERT_EQ(antes.size(), 3);
    EXPECT_EQ(antes[0], QStringLiteral("2|2|5405|troca|P"));
    EXPECT_EQ(antes[2], QStringLiteral("5|1|5403|troca|-"));
    fechar();   // the till stops
    abrir(pasta.path(), [](TPrincipal& t) { t.isNFC = true; });
    tela->restaurarVendaPendente();
    EXPECT_EQ(numerosCarregados(), QStringList{QStringLiteral("000123")});
    EXPECT_EQ(itens(), antes);
    tela->cancelarTela(1, false, false);
}

// A pre-sale sale the operator changed before the till stopped: an item read
// beside the pre-sale (before or after loading it), a pre-sale item
// cancelled. The restore gives back the sale that was on screen: the same
// live lines with their prices, the same grid (the cancelled row marked as
// cancelled) and the same total, not the pre-sale as stored.
TEST_P(ImportacaoPrevenda, RetomadaDevolveOsItensAMaisEOsCancelados) {
    struct Caso {
        const char* nome;
        QStringList passos;   // "F5" loads 123; "-n" cancels line n; else a code read
        QStringList itens;    // code|quantity|price|P (from the pre-sale) after the restore
        QString total;
    } casos[] = {
        {"item lido depois da pré-venda",
         {QStringLiteral("F5"), QStringLiteral("5")},
         {QStringLiteral("2|2|2,5000|P"), QStringLiteral("3|1|24,9000|P"), QStringLiteral("5|1|4,9900|-")},
         QStringLiteral("34,89")},
        {"item da pré-venda cancelado",
         {QStringLiteral("F5"), QStringLiteral("-1")},
         {QStringLiteral("3|1|24,9000|P")},
         QStringLiteral("24,90")},
        {"item a mais e item da pré-venda cancelado",
         {QStringLiteral("F5"), QStringLiteral("5"), QStringLiteral("-1")},
         {QStringLiteral("3|1|24,9000|P"), QStringLiteral("5|1|4,9900|-")},
         QStringLiteral("29,89")},
        {"item lido antes da pré-venda",
         {QStringLiteral("5"), QStringLiteral("F5")},
         {QStringLiteral("5|1|4,9900|-"), QStringLiteral("2|2|2,5000|P"), QStringLiteral("3|1|24,9000|P")},
         QStringLiteral("34,89")},
        {"item a mais cancelado",
         {QStringLiteral("F5"), QStringLiteral("5"), QStringLiteral("-3")},
         {QStringLiteral("2|2|2,5000|P"), QStringLiteral("3|1|24,9000|P")},
         QStringLiteral("29,90")},
    };
    const auto itens = [this] {
        QStringList r;
        if (tela->listaDeItensNF)
            for (const TItemNF* i : *tela->listaDeItensNF)
                r << i->_codigo + QLatin1Char('|') + floatParaTexto(i->_quantidade) + QLatin1Char('|') +
                         i->_PrecoReal.formatar(4) + (i->_itemDePrevenda ? QStringLiteral("|P") : QStringLiteral("|-"));
        return r;
    };
    const auto total = [this] { return tela->totaisNF ? tela->totaisNF->_vTotalNF.formatar(2) : QString(); };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        gravar(Prevenda{});
        destinatario(2);
        permitir({permissao::CANCELAR_VENDA_OU_ITEM});
        for (const QString& passo : c.passos) {
            if (passo == QLatin1String("F5")) {
                digitarPrevenda(QStringLiteral("123"));
            } else if (passo.startsWith(QLatin1Char('-'))) {
                respostas << passo.mid(1);
                tecla(Qt::Key_F3);
            } else {
                ler(passo);
            }
        }
        ASSERT_EQ(numerosCarregados(), QStringList{QStringLiteral("000123")})
            << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        ASSERT_EQ(itens(), c.itens) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        ASSERT_EQ(total(), c.total);
        // A line read beside the pre-sale and cancelled does not come back as
        // a row (as in a sale without pre-sale); a pre-sale's does.
        const auto linhasDaGrade = [this] {
            QStringList r = grade();
            r.removeIf([](const QString& l) {
                return l.endsWith(QLatin1String("|Cancelado")) && l.section(QLatin1Char('|'), 1, 1) == QLatin1String("5");
            });
            return r;
        };
        const QStringList gradeAntes = linhasDaGrade();

        fechar();   // the till stops
        abrir(pasta.path(), [](TPrincipal& t) { t.isNFC = true; });
        roteiro.roteiro().mostradas.clear();
        tela->restaurarVendaPendente();
        EXPECT_EQ(textosMostrados(),
                  QStringList{QStringLiteral("Existe uma venda em aberto. Pressione enter para recuperar as informações!")});
        EXPECT_EQ(numerosCarregados(), QStringList{QStringLiteral("000123")});
        EXPECT_EQ(itens(), c.itens);
        EXPECT_EQ(total(), c.total);
        EXPECT_EQ(linhasDaGrade(), gradeAntes);

        tela->cancelarTela(1, false, false);
        executar(QStringLiteral("delete from IteOrcamento where nrOrcamento = 123"));
        executar(QStringLiteral("delete from Orcamento where nrOrcamento = 123"));
    }
}

// A pre-sale whose item carries an item discount (10,00 charged, 12,00
// before it) and an item read beside it whose price Ctrl+F10 lowered (4,99 to
// 4,00): the sale stored after a stop and the restore is the one stored
// without the stop — each line's original price on screen, the header's
// discount and total, the items' gross unit prices (the mirror's line
// carries the original price Ctrl+F10 set). A mirror an earlier version
// wrote, without the original prices, still brings the sale back: the
// lowered line at its price, without an original one, as then.
TEST_P(ImportacaoPrevenda, PrecoBaixadoAoLadoDaPrevendaComDescontoIgualDepoisDaParada) {
    const IImpressaoPedidoVenda* impressao = definirImpressaoPedidoVenda(nullptr);
    const auto originais = [this] {
        QStringList r;
        if (tela->listaDeItensNF)
            for (const TItemNF* i : *tela->listaDeItensNF)
                r << i->_codigo + QLatin1Char('|') + i->_PrecoReal.formatar(2) + QLatin1Char('|') +
                         i->_precoOriginal.formatar(2);
        return r;
    };
    QStringList gravadas[2];
    enum { SemParada, ComParada, EspelhoAnterior };
    for (const int parada : {SemParada, ComParada, EspelhoAnterior}) {
        SCOPED_TRACE(parada == SemParada   ? "sem a parada"
                     : parada == ComParada ? "com a parada"
                                           : "com a parada, espelho sem os preços originais");
        Prevenda p;
        p.numero = 123 + parada;
        p.itens = {{2, 1, 10, 12}, {3, 1, 24.9, 24.9}};
        p.valor = 34.9;
        gravar(p);
        permitir({permissao::ALTERAR_PRECO_ITEM});
        destinatario(2);
        digitarPrevenda(QString::number(p.numero));
        ler(QStringLiteral("5"));
        respostas << QStringLiteral("3") << QStringLiteral("4");
        tecla(Qt::Key_F10, Qt::ControlModifier);
        const QStringList antes = originais();
        ASSERT_EQ(antes, (QStringList{QStringLiteral("2|10,00|12,00"), QStringLiteral("3|24,90|24,90"),
                                      QStringLiteral("5|4,00|4,00")}))
            << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        if (parada != SemParada) {
            fechar();
            if (parada == EspelhoAnterior) {
                const QString caminho = QDir(pasta.path()).filePath(nomeEspelhoItens());
                QByteArray linhas = bytes(nomeEspelhoItens());
                ASSERT_TRUE(linhas.contains("|ORIGINAL|4\r\n")) << linhas.toStdString();
                linhas = QString::fromLatin1(linhas)
                             .remove(QRegularExpression(QStringLiteral("\\|ORIGINAL\\|[0-9,]+")))
                             .toLatin1();
                QFile f(caminho);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(linhas);
                f.close();
            }
            abrir(pasta.path(), [](TPrincipal& t) { t.isNFC = true; });
            tela->restaurarVendaPendente();
            if (parada == EspelhoAnterior) {
                EXPECT_EQ(originais(), (QStringList{QStringLiteral("2|10,00|12,00"), QStringLiteral("3|24,90|24,90"),
                                                    QStringLiteral("5|4,00|0,00")}));
                tela->cancelarTela(1, false, false);
                continue;
            }
            EXPECT_EQ(originais(), antes);
        }
        ASSERT_TRUE(f2([](TfrmPagamento& pg) {
            pagarEmDinheiro(pg, QStringLiteral("100"));
            confirmarPagamento(pg);
        }));
        // The sale just stored: the customer's latest launch.
        const QString ultimo = QStringLiteral("(select max(dsLancamento) from Lancto where cdPessoa = 2)");
        gravadas[parada] =
            cenario_gravacao::linhas(modulo().conexao(),
                                     QStringLiteral("select vlValor, vlDesconto, vlvalorProd from Lancto "
                                                    "where dsLancamento = ") + ultimo) +
            cenario_gravacao::linhas(modulo().conexao(),
                                     QStringLiteral("select cdProduto, vlUnitario, vlUnitario_Bruto from IteLcto "
                                                    "where dsLancamento = ") + ultimo +
                                         QStringLiteral(" order by nrNumeroItem"));
        tela->cancelarTela(1, false, false);
    }
    EXPECT_EQ(gravadas[1], gravadas[0]);
    EXPECT_EQ(gravadas[0].value(0).section(QLatin1Char('|'), 1, 1).toDouble(), 2.0) << gravadas[0].join(QLatin1Char(' ')).toStdString();
    definirImpressaoPedidoVenda(const_cast<IImpressaoPedidoVenda*>(impressao));
}

// A pre-sale whose item carries an item discount (10,00 charged, 12,00
// before it) and a plain line read beside it (the sugar at 4,99, no price
// of its own before a discount): the plain line sold at its price took no
// discount, so the header's discount is the pre-sale's 2,00 over products
// of 41,89 (39,89 charged), as with the sugar's price lowered by Ctrl+F10.
// The customer's registered discount (5 %, given only when no item went
// below its original price) is not given on top of the pre-sale's. (The
// sum of the original prices once counted the plain line as 0: the header
// stored 0,00, or the customer's 1,99 on lines lowered again.)
TEST_P(ImportacaoPrevenda, LinhaSemPrecoOriginalAoLadoDaPrevendaComDesconto) {
    const IImpressaoPedidoVenda* impressao = definirImpressaoPedidoVenda(nullptr);
    executar(QStringLiteral("update Pessoa set dsEmail = '5' where cdPessoa = 2"));
    struct Caso {
        const char* nome;
        bool descontoDoCliente;
    } casos[] = {{"sem o desconto do cadastro", false}, {"com o desconto do cadastro do cliente", true}};
    // Both engines' numbers as money with two places ("39.8900" and "39.89" alike).
    const auto valores = [this](const QString& sql) {
        QStringList r;
        for (const QString& linha : cenario_gravacao::linhas(modulo().conexao(), sql)) {
            QStringList campos = linha.split(QLatin1Char('|'));
            for (QString& c : campos)
                if (const std::optional<Currency> v = Currency::deTexto(c)) c = v->formatar(2);
            r << campos.join(QLatin1Char('|'));
        }
        return r;
    };
    int numero = 140;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        tela->perfil.descontoCadastroCliente = c.descontoDoCliente;
        Prevenda p;
        p.numero = ++numero;
        p.itens = {{2, 1, 10, 12}, {3, 1, 24.9, 24.9}};
        p.valor = 34.9;
        gravar(p);
        destinatario(2);
        digitarPrevenda(QString::number(p.numero));
        ler(QStringLiteral("5"));
        ASSERT_TRUE(tela->listaDeItensNF) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        ASSERT_EQ(tela->listaDeItensNF->Count(), 3) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        ASSERT_TRUE(f2([](TfrmPagamento& pg) {
            pagarEmDinheiro(pg, QStringLiteral("100"));
            confirmarPagamento(pg);
        }));
        const QString ultimo = QStringLiteral("(select max(dsLancamento) from Lancto where cdPessoa = 2)");
        EXPECT_EQ(valores(QStringLiteral("select vlValor, vlDesconto, vlvalorProd from Lancto where dsLancamento = ") +
                          ultimo),
                  QStringList{QStringLiteral("41,89|2,00|39,89")});
        EXPECT_EQ(valores(QStringLiteral("select cdProduto, vlUnitario, vlUnitario_Bruto from IteLcto where dsLancamento = ") +
                          ultimo + QStringLiteral(" order by nrNumeroItem")),
                  (QStringList{QStringLiteral("2,00|10,00|12,00"), QStringLiteral("3,00|24,90|24,90"),
                               QStringLiteral("5,00|4,99|4,99")}));
        tela->cancelarTela(1, false, false);
    }
    definirImpressaoPedidoVenda(const_cast<IImpressaoPedidoVenda*>(impressao));
}

// The agreement's ICMS discount on CST x40 lines (the milk 8) in a pre-sale
// and on a milk read beside it: the restore loads the pre-sale again and
// its milk takes the agreement from the pre-sale's price as at the first
// load (not the discount alone on the price read, nor none), and the milk
// re-entered from the mirror keeps its gross price with the same discount.
TEST_P(ImportacaoPrevenda, ConvenioIcmsDaPrevendaIgualDepoisDaParada) {
    const auto ajuste = [](TPrincipal& t) {
        t.isNFC = true;
        t.perfil.convenioIcmsCst40 = true;
        t.vEstado = QStringLiteral("SP");
    };
    const auto foto = [this] {
        QStringList r;
        if (tela->listaDeItensNF)
            for (const TItemNF* i : *tela->listaDeItensNF)
                r << QStringList{i->_codigo, floatParaTexto(i->_quantidade), i->_PrecoReal.formatar(4),
                                 i->_precoUnitario.formatar(4), i->_vDescontoConvenioICMS.formatar(2),
                                 i->_precoTotal.formatar(2), i->_itemDePrevenda ? QStringLiteral("P") : QStringLiteral("-")}
                         .join(QLatin1Char('/'));
        r << (tela->totaisNF ? tela->totaisNF->_vTotalNF.formatar(2) : QString());
        return r;
    };
    fechar();
    abrir(pasta.path(), ajuste);
    Prevenda p;
    p.itens = {{8, 2, 5.49, 5.49}, {3, 1, 24.9, 24.9}};
    p.valor = 35.88;
    gravar(p);
    destinatario(2);
    digitarPrevenda(QStringLiteral("123"));
    ler(QStringLiteral("8"));
    const QStringList antes = foto();
    ASSERT_EQ(antes.size(), 4) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    ASSERT_NE(antes[0].section(QLatin1Char('/'), 4, 4), QStringLiteral("0,00")) << antes.join(QLatin1Char(' ')).toStdString();
    ASSERT_NE(antes[2].section(QLatin1Char('/'), 4, 4), QStringLiteral("0,00")) << antes.join(QLatin1Char(' ')).toStdString();
    fechar();   // the till stops
    abrir(pasta.path(), ajuste);
    tela->restaurarVendaPendente();
    EXPECT_EQ(numerosCarregados(), QStringList{QStringLiteral("000123")});
    EXPECT_EQ(foto(), antes);
    tela->cancelarTela(1, false, false);
}

// The pre-sale field filled by a paste (Ctrl+V passes no key filter): a text
// that is no pre-sale number is told with what was pasted, nothing is loaded
// nor marked, and the text stays in the field, which keeps the focus to be
// corrected; the correction typed afterwards loads. Blanks between the
// digits are the field's own (they are dropped), and nothing or 0 goes back
// to the code quietly.
TEST_P(ImportacaoPrevenda, PrevendaColadaQueNaoENumeroEAvisada) {
    Prevenda p;
    gravar(p);
    destinatario(2);
    const struct {
        const char* colado;
        const char* mensagem;
    } casos[] = {
        {"12a", "«12a» não é um número de pré-venda: digite só algarismos (por exemplo 57)."},
        {"-5", "«-5» não é um número de pré-venda: digite só algarismos, sem sinal (por exemplo 57)."},
        {"+123", "«+123» não é um número de pré-venda: digite só algarismos, sem sinal (por exemplo 57)."},
        {"1.23", "«1.23» não é um número de pré-venda: digite só algarismos (por exemplo 57)."},
        {" 1 2a ", "«1 2a» não é um número de pré-venda: digite só algarismos (por exemplo 57)."},
        {"1234567890", "«1234567890» não é um número de pré-venda: tem algarismos demais."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.colado);
        const std::size_t antes = roteiro.mostradas().size();
        digitarPrevenda(QString::fromUtf8(c.colado), true);
        QStringList novas;
        for (std::size_t i = antes; i < roteiro.mostradas().size(); ++i) novas << roteiro.mostradas()[i].texto;
        EXPECT_EQ(novas, QStringList{QString::fromUtf8(c.mensagem)});
        EXPECT_TRUE(numerosCarregados().isEmpty());
        EXPECT_EQ(emUso(123), QStringLiteral("N"));
        EXPECT_EQ(tela->edtPrevendaC->text(), QString::fromUtf8(c.colado)) << "o que foi colado fica para ser corrigido";
        EXPECT_EQ(QApplication::focusWidget(), tela->edtPrevendaC);
    }
    // Nothing and 0 (the comanda dialog's hand-over) go back to the code, quietly.
    for (const char* quieto : {"  ", "0", "0 0"}) {
        SCOPED_TRACE(quieto);
        const qsizetype antes = roteiro.mostradas().size();
        digitarPrevenda(QString::fromUtf8(quieto), true);
        EXPECT_EQ(roteiro.mostradas().size(), antes);
        EXPECT_EQ(QApplication::focusWidget(), tela->edtCodigoC);
    }
    // The correction, pasted with blanks between the digits, loads.
    digitarPrevenda(QStringLiteral(" 1 2 3 "), true);
    EXPECT_EQ(numerosCarregados(), QStringList{QStringLiteral("000123")});
    EXPECT_EQ(emUso(123), QStringLiteral("S"));
}

} // namespace arquivo_ImportacaoPrevendaTest
