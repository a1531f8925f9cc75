// The NF-e recipient built from the recipient form on both engines: a
// company with a state registration (dsIndIEDest 0 and 1), an individual, a
// foreign address, an inactive supplier on a return; and the order list's
// statement with its numbers and dates bound.

#include <gtest/gtest.h>

#include "core/TeclaEnter.h"
#include "tests/fixtures/FusoDoComputador.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "fiscal/DestinatarioNFe.h"
#include "sale/nfe/FrmDestinatario.h"
#include "sale/nfe/FrmListaPedidos.h"
#include "tests/sale/CenarioTela.h"
#include "platform/db/Query.h"
#include "platform/ui/CampoData.h"
#include "platform/money/TextoDecimal.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/TelaDeTeste.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_DestinatarioNFeTest {

namespace {

class DestinatarioNFeEmBanco : public TesteEmModulo {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true, {}}; }

    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        tela.abrir(pasta.path());
        tela->pgcNFC->setTabVisible(1, true);
        tela->pgcNFC->setCurrentWidget(tela->tsNFE);
        tela->isNFC = false;
    }
    void TearDown() override {
        liberarFrmDestinatario();
        tela.fechar();
        TesteEmModulo::TearDown();
    }

    // The person loaded into a new form of nature `natureza`; the recipient
    // built (or not).
    bool carregar(int pessoa, int natureza = 0) {
        liberarFrmDestinatario();
        tela->dest.reset();
        FrmDestinatario = new TFrmDestinatario(tela.tela.get());
        FrmDestinatario->definirIndiceTipo(2);
        FrmDestinatario->CbxNatureza->setCurrentIndex(natureza);
        return tela->getDadosPessoaNFE(pessoa, 0);
    }

    QTemporaryDir pasta;
    TelaDeTeste tela;
};

} // namespace

TEST_P(DestinatarioNFeEmBanco, DestinatarioDaNFePorPessoa) {
    executar(QStringLiteral("insert into Estado (dsUF, nmEstado, nrICMS) values ('EX', 'EXTERIOR', 0)"));
    executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo, dsIndIEDest) values "
                            "(20, 'IMPORTADORA LTDA', 'J', 'C', 'S', 1), (21, 'FOREIGN CO', 'J', 'C', 'S', 0)"));
    executar(QStringLiteral("insert into P_Juridica (cdPessoa, CGC, nmRazao, dsInscricaoEstadual) values "
                            "(20, '11222333000181', 'IMPORTADORA LTDA', '110.042.490.114'), "
                            "(21, '', 'FOREIGN CO', '999')"));
    executar(QStringLiteral("insert into Cliente (cdPessoa, dsAtacado) values (20, 'N'), (21, 'N')"));
    executar(QStringLiteral("insert into Endereco (cdPessoa, nmLogradouro, nrNumero, dsBairro, dsCidade, cdMunicipio, "
                            "dsUF, dsCEP) values (20, 'RUA A', '1', 'CENTRO', 'CAMPINAS', '3509502', 'SP', "
                            "'13010000'), (21, 'MAIN ST', '9', 'DOWNTOWN', 'MIAMI', '', 'EX', '')"));
    struct Caso {
        const char* nome;
        int pessoa;
        const char* cnpj;
        const char* cpf;
        const char* uf;
        const char* ie;
        const char* indIEDest;
        int indFinal;
        int idDest;
        const char* cMun;
    };
    const std::vector<Caso> casos{
        // A company with a registration, dsIndIEDest empty (0): a contributor.
        {"empresa com IE", 3, "98765432000198", "", "RJ", "86543210", "1", 0, 2, "3304557"},
        // dsIndIEDest 1: registration kept, not a contributor.
        {"empresa com IE e indicador 1", 20, "11222333000181", "", "SP", "110042490114", "9", 1, 1, "3509502"},
        {"pessoa física", 2, "", "52998224725", "SP", "", "9", 1, 1, "3550308"},
        {"exterior", 21, "", "", "EX", "", "9", 0, 3, "9999999"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(carregar(c.pessoa));
        ASSERT_TRUE(tela->dest);
        const TDestinatario2G& d = *tela->dest;
        EXPECT_EQ(d._CODIGO, QString::number(c.pessoa));
        EXPECT_EQ(d._CNPJ, QString::fromLatin1(c.cnpj));
        EXPECT_EQ(d._CPF, QString::fromLatin1(c.cpf));
        EXPECT_EQ(d._UF, QString::fromLatin1(c.uf));
        EXPECT_EQ(d._IE, QString::fromLatin1(c.ie));
        EXPECT_EQ(d._indIEDest, QString::fromLatin1(c.indIEDest));
        EXPECT_EQ(d._indFinal, c.indFinal);
        EXPECT_EQ(d._idDest, c.idDest);
        EXPECT_EQ(d._cMun, QString::fromLatin1(c.cMun));
        EXPECT_EQ(FrmDestinatario->CbxEstado->text(), QString::fromLatin1(c.uf));
    }
    // The form shows the documents masked and the role.
    ASSERT_TRUE(carregar(3));
    EXPECT_EQ(FrmDestinatario->EdtCnpjCpf->text(), QStringLiteral("98.765.432/0001-98"));
    EXPECT_EQ(FrmDestinatario->EdtCadastradoComo->text(), QStringLiteral("CLIENTE"));
    // A person already shown is not loaded again.
    EXPECT_FALSE(tela->getDadosPessoaNFE(2, 0));
    EXPECT_EQ(tela->dest->_CODIGO, QStringLiteral("3"));
}

// A person whose address rows another program wrote (one without a street
// first, then two filled ones) and several telephones (one without a number
// first): the recipient form, the note's recipient and the carrier take the
// main address and number, the ones the sale's recipient and the printed
// copies take, on both engines whatever the order the rows were written in.
TEST_P(DestinatarioNFeEmBanco, VariasLinhasDeEnderecoETelefoneANotaTomaAsPrincipais) {
    executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo, dsIndIEDest) values "
                            "(22, 'LOJA DAS FLORES LTDA', 'J', 'C', 'S', 1), (23, 'TRANSPORTES RAPIDOS', 'J', 'P', 'S', 0)"));
    executar(QStringLiteral("insert into P_Juridica (cdPessoa, CGC, nmRazao, dsInscricaoEstadual) values "
                            "(22, '11222333000181', 'LOJA DAS FLORES LTDA', ''), "
                            "(23, '45678901000175', 'TRANSPORTES RAPIDOS', '110550662072')"));
    executar(QStringLiteral("insert into Cliente (cdPessoa, dsAtacado) values (22, 'N')"));
    executar(QStringLiteral("insert into TRANSPORTADORA (cdPessoa, dsRNTC) values (23, '00012345')"));
    for (int pessoa : {22, 23}) {
        for (const char* linha : {"NULL, '1', 'JATIUCA', 'MACEIO', '2704302', 'AL', '57000000'",
                                  "'RUA DAS FLORES', '10', 'CENTRO', 'CAMPINAS', '3509502', 'SP', '13010000'",
                                  "'ALAMEDA SANTOS', '20', 'JARDINS', 'SAO PAULO', '3550308', 'SP', '01418000'"})
            executar(QStringLiteral("insert into Endereco (cdPessoa, nmLogradouro, nrNumero, dsBairro, dsCidade, "
                                    "cdMunicipio, dsUF, dsCEP) values (:p, %1)")
                         .arg(QLatin1String(linha)),
                     {{"p", pessoa}});
        for (const QVariant& numero : {QVariant(), QVariant(QStringLiteral("98888-7777")),
                                       QVariant(QStringLiteral("3333-1111"))})
            executar(QStringLiteral("insert into Telefone (cdPessoa, nmTelefone) values (:p, :n)"),
                     {{"p", pessoa}, {"n", numero}});
    }

    ASSERT_TRUE(carregar(22));
    ASSERT_TRUE(tela->dest);
    const auto juntos = [](std::initializer_list<QString> partes) { return QStringList(partes).join(QLatin1Char('|')); };
    EXPECT_EQ(juntos({FrmDestinatario->EdtEndereco->text(), FrmDestinatario->EdtNumero->text(),
                      FrmDestinatario->EdtBairro->text(), FrmDestinatario->Edtcidade->text(),
                      FrmDestinatario->CbxEstado->text(), FrmDestinatario->edtCdMunicipio->text(),
                      FrmDestinatario->MskCep->text(), FrmDestinatario->EdtTelefone->text()}),
              QStringLiteral("ALAMEDA SANTOS|20|JARDINS|SAO PAULO|SP|3550308|01.418-000|3333-1111"));
    const TDestinatario2G& d = *tela->dest;
    EXPECT_EQ(juntos({d._xLgr, d._nro, d._xBairro, d._xMun, d._UF, d._cMun, d._CEP, d._fone}),
              QStringLiteral("ALAMEDA SANTOS|20|JARDINS|SAO PAULO|SP|3550308|01418000|33331111"));

    const std::optional<DadosTransportadora> t = lerTransportadora(modulo().conexao(), 23);
    ASSERT_TRUE(t);
    EXPECT_EQ(juntos({t->endereco, t->cidade, t->uf, t->documento, t->rntc}),
              QStringLiteral("ALAMEDA SANTOS|SAO PAULO|SP|45678901000175|00012345"));
}

TEST_P(DestinatarioNFeEmBanco, FornecedorInativoEPessoaAusente) {
    executar(QStringLiteral("update Pessoa set dsAtivo = 'N' where cdPessoa = 7"));
    EXPECT_FALSE(carregar(7, 2));
    EXPECT_FALSE(tela->dest);
    ASSERT_FALSE(tela.roteiro.mostradas().empty());
    EXPECT_EQ(tela.roteiro.mostradas().back().texto, QStringLiteral("Este fonecedor não está ativo"));
    // Another nature takes the inactive supplier.
    EXPECT_TRUE(carregar(7, 3));
    EXPECT_TRUE(tela->dest);
    EXPECT_FALSE(carregar(4242, 0));
    EXPECT_EQ(tela.roteiro.mostradas().back().texto,
              QStringLiteral("O código da pessoa, referente a este lançamento, não foi encontrado no cadastro!"));
}

TEST_P(DestinatarioNFeEmBanco, ListaDePedidosLigaNumerosEDatas) {
    const auto pedido = [this](const char* n, int pessoa, const QDate& dia, const char* status = "F",
                               const QVariant& nota = {}) {
        executar(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor, "
                                "dsLancamento_1) values (:n, :s, :p, :d, 10, :nota)"),
                 {{"n", QString::fromLatin1(n)}, {"s", QString::fromLatin1(status)}, {"p", pessoa},
                  {"d", QDateTime(dia, QTime(17, 30))}, {"nota", nota}});
    };
    const QDate hoje = QDate::currentDate();
    pedido("101", 3, hoje);
    pedido("102", 3, hoje.addDays(-10));
    pedido("201", 3, hoje.addDays(-5));
    pedido("103", 3, hoje.addDays(-61));        // before the period
    pedido("104", 3, hoje, "E");                // not a finished order
    pedido("105", 3, hoje, "F", QStringLiteral("900"));  // turned into a note
    pedido("106", 2, hoje);                     // another customer
    FiltroPedidosCliente f;
    f.cliente = 3;
    f.inicio = hoje.addDays(-60);
    f.fim = hoje;
    const auto numeros = [&] {
        QStringList l;
        for (const PedidoCliente& p : listarPedidosCliente(modulo().conexao(), f)) l << p.numero;
        return l;
    };
    EXPECT_EQ(numeros(), (QStringList{"101", "102", "201"}));
    f.prefixo = QStringLiteral("1");
    EXPECT_EQ(numeros(), (QStringList{"101", "102"}));
    f.prefixo.clear();
    f.excluidos = {QStringLiteral("101"), QStringLiteral("201') or ('1'='1")};
    EXPECT_EQ(numeros(), (QStringList{"102", "201"}));
    EXPECT_FALSE(sqlPedidosCliente(f).contains(QStringLiteral("101")));
    f.excluidos = {QStringLiteral("101")};
    f.porData = true;
    EXPECT_EQ(numeros(), (QStringList{"102", "201"}));
    // The number's start as typed: wildcards and quotes stand for themselves.
    f.excluidos.clear();
    for (const auto& [prefixo, esperados] : {std::pair<const char*, QStringList>{"10", {"101", "102"}},
                                             {"%", {}}, {"_0", {}}, {"\\", {}}, {"'", {}}, {"[", {}}, {"!", {}}}) {
        SCOPED_TRACE(prefixo);
        f.prefixo = QString::fromUtf8(prefixo);
        try {
            QStringList achados = numeros();
            achados.sort();
            EXPECT_EQ(achados, esperados);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "erro do banco: " << e.what();
        }
    }
    f.prefixo.clear();
    // Items of an order: only that customer's finished order.
    executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                            "vlUnitario) values ('101', 3, 'F', 1, 2, 2, 7.5)"));
    const QList<ItemPedidoCliente> itens = itensPedidoCliente(modulo().conexao(), 3, QStringLiteral("101"));
    ASSERT_EQ(itens.size(), 1);
    EXPECT_EQ(itens.first().codigo, QStringLiteral("2"));
    EXPECT_EQ(itens.first().total, Currency::deDouble(15));
    EXPECT_TRUE(itensPedidoCliente(modulo().conexao(), 2, QStringLiteral("101")).isEmpty());
}

// The link of an order or a coupon to the note it was turned into
// (Lancto.dsLancamento_1) as another program leaves it when it unlinks it:
// empty or blank is not turned, as NULL. The customer's order list offers
// such an order, and a coupon so unlinked is not told «já foi utilizado»;
// a note's number keeps both out.
TEST_P(DestinatarioNFeEmBanco, PedidoECupomDesligadosDaNotaComTextoVazio) {
    const QDate hoje = QDate::currentDate();
    const struct {
        const char* numero;
        QVariant nota;
        bool naNota;
    } casos[] = {{"601", QVariant(), false},
                 {"602", QStringLiteral(""), false},
                 {"603", QStringLiteral("   "), false},
                 {"604", QStringLiteral("900"), true}};
    QStringList livres;
    for (const auto& c : casos) {
        for (const char* status : {"F", "E"})
            executar(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor, "
                                    "dsModelo, dsLancamento_1) values (:n, :s, 3, :d, 10, '65', :nota)"),
                     {{"n", QString::fromLatin1(c.numero)}, {"s", QString::fromLatin1(status)},
                      {"d", QDateTime(hoje, QTime(10, 0))}, {"nota", c.nota}});
        if (!c.naNota) livres << QString::fromLatin1(c.numero);
    }
    FiltroPedidosCliente f;
    f.cliente = 3;
    f.inicio = hoje;
    f.fim = hoje;
    QStringList numeros;
    for (const PedidoCliente& p : listarPedidosCliente(modulo().conexao(), f)) numeros << p.numero;
    EXPECT_EQ(numeros, livres);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        EXPECT_EQ(cupomJaUtilizado(modulo().conexao(), QString::fromLatin1(c.numero)), c.naNota);
    }
}

// Another program's marks: an order 'N' (not cancelled, any case) is listed
// and its 'N' item shown; an order or item 'S' (cancelled) is not.
TEST_P(DestinatarioNFeEmBanco, PedidosEItensComMarcasDeOutroPrograma) {
    const QDate hoje = QDate::currentDate();
    for (const auto& [numero, marca] : {std::pair<const char*, const char*>{"501", nullptr}, {"502", "N"},
                                        {"503", "n"}, {"504", "S"}, {"505", "s"}})
        executar(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor, "
                                "dsCancelado) values (:n, 'F', 3, :d, 10, :m)"),
                 {{"n", QString::fromLatin1(numero)}, {"d", QDateTime(hoje, QTime(10, 0))},
                  {"m", marca ? QVariant(QString::fromLatin1(marca)) : QVariant()}});
    FiltroPedidosCliente f;
    f.cliente = 3;
    f.inicio = hoje;
    f.fim = hoje;
    QStringList numeros;
    for (const PedidoCliente& p : listarPedidosCliente(modulo().conexao(), f)) numeros << p.numero;
    EXPECT_EQ(numeros, (QStringList{"501", "502", "503"}));
    int k = 0;
    for (const QVariant& marca : {QVariant(), QVariant(QStringLiteral("N")), QVariant(QStringLiteral("S"))})
        executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                                "vlUnitario, dsCancelado) values ('502', 3, 'F', :k, 2, 1, 5, :m)"),
                 {{"k", ++k}, {"m", marca}});
    EXPECT_EQ(itensPedidoCliente(modulo().conexao(), 3, QStringLiteral("502")).size(), 2);
}

// Coupons or NFC-e of one number, as the form counts them before asking for
// the emission date: a coupon cancelled by another program ('s', 'S ') is
// not one of them; one it marks 'N' or 'n' is.
TEST_P(DestinatarioNFeEmBanco, CuponsDoNumeroComMarcasDeOutroPrograma) {
    struct Caso {
        const char* nome;
        QList<QVariant> marcas;   // one coupon of number 700 per mark, each of its own person
        int esperados;
    };
    const Caso casos[] = {
        {"dois vivos", {QVariant(), QVariant(QStringLiteral("N"))}, 2},
        {"'n' é vivo", {QVariant(QStringLiteral("n")), QVariant()}, 2},
        {"'s' é cancelado", {QVariant(), QVariant(QStringLiteral("s"))}, 1},
        {"'S ' é cancelado", {QVariant(QStringLiteral("S ")), QVariant()}, 1},
        {"'S' é cancelado", {QVariant(QStringLiteral("S")), QVariant(QStringLiteral("s"))}, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        executar(QStringLiteral("delete from Lancto where dsLancamento = '700'"));
        int pessoa = 40;
        for (const QVariant& marca : c.marcas)
            executar(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor, "
                                    "dsModelo, dsCancelado) values ('700', 'E', :p, :d, 10, '65', :m)"),
                     {{"p", ++pessoa}, {"d", QDateTime(QDate::currentDate(), QTime(10, 0))}, {"m", marca}});
        EXPECT_EQ(cuponsComNumero(modulo().conexao(), QStringLiteral("700")), c.esperados);
    }
}

// Days whose midnight the computer's zone skipped (summer time began at 00:00
// in São Paulo until 2018): the customer's orders of those days are listed.
TEST_P(DestinatarioNFeEmBanco, ListaDePedidosNumDiaSemMeiaNoite) {
    const FusoDoComputador fuso("America/Sao_Paulo");
    const QDate vespera(2018, 11, 3), transicao(2018, 11, 4);
    executar(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor) values "
                            "('401', 'F', 3, :d1, 10), ('402', 'F', 3, :d2, 10)"),
             {{"d1", vespera}, {"d2", transicao}});
    FiltroPedidosCliente f;
    f.cliente = 3;
    f.porData = true;
    const auto numeros = [&](const QDate& inicio, const QDate& fim) {
        f.inicio = inicio;
        f.fim = fim;
        QStringList l;
        for (const PedidoCliente& p : listarPedidosCliente(modulo().conexao(), f)) l << p.numero;
        return l;
    };
    EXPECT_EQ(numeros(vespera, vespera), QStringList{"401"});
    EXPECT_EQ(numeros(transicao, transicao), QStringList{"402"});
    EXPECT_EQ(numeros(vespera, transicao), (QStringList{"401", "402"}));
}

// The computer's clock a day behind the server's (PostgreSQL's session 24
// hours ahead of the computer's zone): an order finished now is stored on
// the server's day, and the customer's order list of the NF-e opens up to
// that day and lists it. (On SQLite the server's clock is the computer's.)
TEST_P(DestinatarioNFeEmBanco, ListaDePedidosAbreNoDiaDoServidor) {
    const FusoDoComputador fuso("UTC+12");
    if (modulo().conexao().motor() == db::Motor::PostgreSQL) executar(QStringLiteral("SET TIME ZONE 12"));
    const QDate servidor = db::lerDataDoServidor(modulo().conexao());
    ASSERT_TRUE(servidor.isValid());
    if (modulo().conexao().motor() == db::Motor::PostgreSQL) {
        ASSERT_GT(servidor, QDate::currentDate()) << "a day apart";
    }
    executar(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor) values "
                            "('501', 'F', 3, {GETDATE}, 10)"));
    ASSERT_TRUE(carregar(3));
    FrmDestinatario->definirIndiceTipo(1);
    QStringList listados;
    QDate inicio, fim;
    Vigia lista = Vigia::quandoAbrir<TFrmListaPedidos>([&](TFrmListaPedidos& l) {
        for (const PedidoCliente& p : l.pedidos()) listados << p.numero;
        inicio = l.DtInicial->date();
        fim = l.Dt_Final->date();
        l.BtnMdSairClick();
    });
    FrmDestinatario->btnListarPedidosClick();
    EXPECT_TRUE(lista.rodou());
    EXPECT_EQ(fim, servidor);
    EXPECT_EQ(inicio, servidor.addDays(-60));
    EXPECT_EQ(listados, QStringList{"501"});
}

// An order's item whose product row another program deleted: the order
// list shows the item (the note's import lists it too and refuses it by
// name), not an order with fewer items than it has.
TEST_P(DestinatarioNFeEmBanco, ItemDoPedidoSemProdutoCadastradoAparece) {
    executar(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor) values "
                            "('601', 'F', 3, :d, 25)"),
             {{"d", QDateTime(QDate::currentDate(), QTime(10, 0))}});
    executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                            "vlUnitario) values ('601', 3, 'F', 1, 2, 1, 10), ('601', 3, 'F', 2, 99999, 3, 5)"));
    QStringList obtidos;
    for (const ItemPedidoCliente& i : itensPedidoCliente(modulo().conexao(), 3, QStringLiteral("601")))
        obtidos << QStringList{i.codigo, i.descricao, decimal::formatarMoeda(i.total)}.join(QLatin1Char('|'));
    ASSERT_EQ(obtidos.size(), 2);
    EXPECT_TRUE(obtidos[0].startsWith(QStringLiteral("2|"))) << obtidos[0].toStdString();
    EXPECT_EQ(obtidos[1], QStringLiteral("99999|(produto não cadastrado)|15,00"));
}

// The order list's Total of an item is the line's value as the sale keeps
// it: quantity times price rounded once to the cent, halves away from zero
// (0,333 x 3,018 = 1,004994 is 1,00, not 1,0050 and then 1,01).
TEST_P(DestinatarioNFeEmBanco, TotalDoItemDoPedidoArredondaUmaVezNoCentavo) {
    executar(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor, vlAcrescimo, "
                            "vlDesconto, cdComissao, dsModelo) values ('301', 'F', 3, :d, 20, 0, 0, 4, '55')"),
             {{"d", QDateTime(QDate::currentDate(), QTime(9, 0))}});
    const struct {
        const char* quantidade;
        const char* preco;
        const char* total;
    } casos[] = {
        {"0.333", "3.018", "1,00"},  {"0.5", "2.0099", "1,00"},  {"0.25", "4.0198", "1,00"},
        {"1.5", "0.6633", "0,99"},   {"3", "0.335", "1,01"},     {"1", "1.005", "1,01"},
        {"0.125", "0.04", "0,01"},   {"2", "7.5", "15,00"},      {"0.333", "0.4505", "0,15"},
    };
    int k = 0;
    for (const auto& c : casos)
        executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                                "vlUnitario) values ('301', 3, 'F', :k, 2, :q, :p)"),
                 {{"k", ++k}, {"q", QString::fromLatin1(c.quantidade)}, {"p", QString::fromLatin1(c.preco)}});
    const QList<ItemPedidoCliente> itens = itensPedidoCliente(modulo().conexao(), 3, QStringLiteral("301"));
    ASSERT_EQ(itens.size(), static_cast<qsizetype>(std::size(casos)));
    for (int i = 0; i < itens.size(); ++i) {
        SCOPED_TRACE(std::string(casos[i].quantidade) + " x " + casos[i].preco);
        EXPECT_EQ(decimal::formatarMoeda(itens.at(i).total), QString::fromLatin1(casos[i].total));
    }
}

TEST_P(DestinatarioNFeEmBanco, RotinasDaAbaNFeQueOFormularioChama) {
    // The CST list by the company's regime.
    struct Caso {
        const char* regime;
        QStringList lista;
    };
    for (const Caso& c : std::vector<Caso>{{"N", {"000", "020", "040", "041", "060", "090"}},
                                          {"S", {"0101", "0102", "0500"}}}) {
        tela->vTipoEmpresa = QString::fromLatin1(c.regime);
        tela->montarComboCST_CSOSN();
        QStringList itens;
        for (int i = 0; i < tela->cbxCST->count(); ++i) itens << tela->cbxCST->itemText(i);
        EXPECT_EQ(itens, c.lista) << c.regime;
    }
    // Price and unit fields of a return (1 and 9 leave the unit as it was).
    struct Devolucao {
        int natureza;
        bool liberarPreco;
        bool preco, unidade;
    };
    for (const Devolucao& d : std::vector<Devolucao>{
             {1, false, true, true}, {9, false, true, true}, {0, false, false, false}, {0, true, true, false}}) {
        tela->liberarPrecoVenda = d.liberarPreco;
        tela->EdtPreco->setEnabled(!d.preco);
        tela->EdtUnd->setEnabled(true);
        tela->configurarTelaDevolucao(d.natureza);
        EXPECT_EQ(tela->EdtPreco->isEnabled(), d.preco) << d.natureza;
        EXPECT_EQ(tela->EdtUnd->isEnabled(), d.unidade) << d.natureza;
    }
    tela->EdtUnd->setEnabled(false);
    tela->configurarTelaDevolucao(2);
    EXPECT_TRUE(tela->EdtUnd->isEnabled());
    // The panel follows the recipient; the totals clear.
    tela->habilitaPainel(false);
    EXPECT_FALSE(tela->CkbDuplicata->isEnabled());
    tela->habilitaPainel(true);
    EXPECT_TRUE(tela->CkbFatura->isEnabled());
    tela->EdtValorIcms->setText(QStringLiteral("12,00"));
    tela->EdtVlFrete->setText(QStringLiteral("3,00"));
    tela->limpaTotaisNFE();
    EXPECT_EQ(tela->EdtValorIcms->text(), QStringLiteral("0,00"));
    EXPECT_EQ(tela->EdtVlFrete->text(), QStringLiteral("0,00"));
    ASSERT_TRUE(tela->lbl30());
    EXPECT_EQ(tela->lbl30()->text(), QStringLiteral("Tipo de Frete"));
    // "Editar" on a complementary note opens the tax totals and closes the
    // discount; unticked, only insurance and other costs stay open.
    FrmDestinatario = new TFrmDestinatario(tela.tela.get());
    FrmDestinatario->CbxNatureza->setCurrentIndex(8);
    tela->CkbEditar->setChecked(true);
    tela->liberarEdicaoTotaisNFE();
    EXPECT_TRUE(tela->EdtValorIcms->isEnabled());
    EXPECT_FALSE(tela->EdtDesconto->isEnabled());
    tela->CkbEditar->setChecked(false);
    tela->liberarEdicaoTotaisNFE();
    EXPECT_FALSE(tela->EdtValorIcms->isEnabled());
    EXPECT_TRUE(tela->edtvlSeguro->isEnabled());
    EXPECT_TRUE(tela->EdtOutrasDesp->isEnabled());
}

// The main address's state as another program may write it: in lower case,
// blank, NULL or a code the table of states does not have; a second row in
// a known state (MACEIO, AL). The form and the note's recipient read one
// row, the main one: a lower-case state is the state; a state the note
// cannot carry is told when confirming (the reason of the reading), and no
// recipient is built from another row's state. A person without a row in a
// known state, or with no address, is no longer told «não foi encontrado no
// cadastro». On an NFC-e the issuer's state goes on the note, so the
// person's state stops nothing.
TEST_P(DestinatarioNFeEmBanco, UFDoEnderecoPrincipalEscritaPorOutroPrograma) {
    executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo, dsIndIEDest) values "
                            "(24, 'LOJA DAS FLORES LTDA', 'J', 'C', 'S', 1)"));
    executar(QStringLiteral("insert into P_Juridica (cdPessoa, CGC, nmRazao, dsInscricaoEstadual) values "
                            "(24, '11222333000181', 'LOJA DAS FLORES LTDA', '')"));
    executar(QStringLiteral("insert into Cliente (cdPessoa, dsAtacado) values (24, 'N')"));
    struct Caso {
        const char* nome;
        const char* uf;        // the main row's state as written; nullptr: no address row
        bool outraLinha;       // a second row in AL
        bool nfce;
        bool carregado;        // a recipient built
        const char* ufNaNota;  // the state on the form and the recipient, when built
        const char* motivo;    // the reason told when confirming, when not
    };
    const std::vector<Caso> casos{
        {"minúsculas", "'sp'", true, false, true, "SP", ""},
        {"minúsculas, linha única", "'sp'", false, false, true, "SP", ""},
        {"em branco", "''", true, false, false, "",
         "o endereço principal do destinatário não tem UF; corrija o cadastro da pessoa."},
        {"nula", "NULL", true, false, false, "",
         "o endereço principal do destinatário não tem UF; corrija o cadastro da pessoa."},
        {"fora da tabela", "'XX'", true, false, false, "",
         "a UF XX do endereço principal do destinatário não está cadastrada; corrija o cadastro da pessoa."},
        {"fora da tabela, linha única", "'XX'", false, false, false, "",
         "a UF XX do endereço principal do destinatário não está cadastrada; corrija o cadastro da pessoa."},
        {"sem endereço", nullptr, false, false, false, "",
         "o destinatário não tem endereço cadastrado; corrija o cadastro da pessoa."},
        {"fora da tabela numa NFC-e", "'XX'", false, true, true, "SP", ""},
    };
    const auto juntos = [](std::initializer_list<QString> partes) { return QStringList(partes).join(QLatin1Char('|')); };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        executar(QStringLiteral("delete from Endereco where cdPessoa = 24"));
        if (c.uf)
            executar(QStringLiteral("insert into Endereco (cdPessoa, nmLogradouro, nrNumero, dsBairro, dsCidade, "
                                    "cdMunicipio, dsUF, dsCEP) values (24, 'ALAMEDA SANTOS', '20', 'JARDINS', "
                                    "'SAO PAULO', '3550308', %1, '01418000')")
                         .arg(QLatin1String(c.uf)));
        if (c.outraLinha)
            executar(QStringLiteral("insert into Endereco (cdPessoa, nmLogradouro, nrNumero, dsBairro, dsCidade, "
                                    "cdMunicipio, dsUF, dsCEP) values (24, 'RUA B', '5', 'PAJUCARA', 'MACEIO', "
                                    "'2704302', 'AL', '57030000')"));
        const std::size_t avisos = tela.roteiro.mostradas().size();
        tela->isNFC = c.nfce;
        const bool lido = carregar(24);
        tela->isNFC = false;
        EXPECT_EQ(lido, c.carregado);
        EXPECT_EQ(static_cast<bool>(tela->dest), c.carregado);
        // Told nothing while loading: the person is in the register.
        EXPECT_EQ(tela.roteiro.mostradas().size(), avisos);
        EXPECT_EQ(FrmDestinatario->motivoLeitura, QString::fromUtf8(c.motivo));
        // Never another row's address.
        if (c.uf) {
            EXPECT_EQ(juntos({FrmDestinatario->EdtEndereco->text(), FrmDestinatario->Edtcidade->text(),
                              FrmDestinatario->edtCdMunicipio->text()}),
                      QStringLiteral("ALAMEDA SANTOS|SAO PAULO|3550308"));
        }
        if (!c.carregado || !tela->dest) continue;
        if (!c.nfce) {
            EXPECT_EQ(FrmDestinatario->CbxEstado->text(), QString::fromLatin1(c.ufNaNota));
        }
        const TDestinatario2G& d = *tela->dest;
        EXPECT_EQ(juntos({d._xLgr, d._xMun, d._cMun, d._UF}),
                  QStringLiteral("ALAMEDA SANTOS|SAO PAULO|3550308|") + QString::fromLatin1(c.ufNaNota));
    }
}

// The note's recipient takes the main address's municipality code from the
// register as stored (the form's field is not read back): an NF-e whose code
// is missing, not seven digits or of another state is refused by the
// authoriser after it took its number. The confirmation says why instead and
// builds no recipient; an address abroad takes 9999999 and an NFC-e the
// issuer's state, so neither is refused.
TEST_P(DestinatarioNFeEmBanco, CodigoDoMunicipioDoEnderecoPrincipal) {
    executar(QStringLiteral("insert into Estado (dsUF, nmEstado, nrICMS) values ('EX', 'EXTERIOR', 0)"));
    executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo, dsIndIEDest) values "
                            "(25, 'CASA DO PAO LTDA', 'J', 'C', 'S', 1)"));
    executar(QStringLiteral("insert into P_Juridica (cdPessoa, CGC, nmRazao, dsInscricaoEstadual) values "
                            "(25, '11222333000181', 'CASA DO PAO LTDA', '')"));
    executar(QStringLiteral("insert into Cliente (cdPessoa, dsAtacado) values (25, 'N')"));
    const QString corrija = QStringLiteral("; corrija o cadastro da pessoa.");
    struct Caso {
        const char* municipio;   // as written (SQL)
        const char* uf;
        bool nfce;
        const char* naNota;      // the recipient's cMun when built
        const char* motivo;      // told when confirming, when not built
    };
    const std::vector<Caso> casos{
        {"'3550308'", "SP", false, "3550308", nullptr},
        {"NULL", "SP", false, nullptr, "o endereço principal do destinatário não tem o código do município (IBGE)"},
        {"''", "SP", false, nullptr, "o endereço principal do destinatário não tem o código do município (IBGE)"},
        {"'   '", "SP", false, nullptr, "o endereço principal do destinatário não tem o código do município (IBGE)"},
        {"'355030'", "SP", false, nullptr,
         "o código do município 355030 do endereço principal do destinatário não tem 7 dígitos"},
        {"'35503O8'", "SP", false, nullptr,
         "o código do município 35503O8 do endereço principal do destinatário não tem 7 dígitos"},
        {"'2704302'", "SP", false, nullptr,
         "o código do município 2704302 do endereço principal do destinatário não é de SP"},
        {"''", "EX", false, "9999999", nullptr},
        {"NULL", "SP", true, "", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.municipio) + " " + c.uf + (c.nfce ? " NFC-e" : " NF-e"));
        executar(QStringLiteral("delete from Endereco where cdPessoa = 25"));
        executar(QStringLiteral("insert into Endereco (cdPessoa, nmLogradouro, nrNumero, dsBairro, dsCidade, "
                                "cdMunicipio, dsUF, dsCEP) values (25, 'RUA DO PAO', '7', 'CENTRO', 'SAO PAULO', "
                                "%1, '%2', '01001000')")
                     .arg(QLatin1String(c.municipio), QLatin1String(c.uf)));
        tela->isNFC = c.nfce;
        const bool lido = carregar(25);
        tela->isNFC = false;
        EXPECT_EQ(lido, c.naNota != nullptr);
        EXPECT_EQ(FrmDestinatario->motivoLeitura, c.motivo ? QString::fromUtf8(c.motivo) + corrija : QString());
        EXPECT_EQ(static_cast<bool>(tela->dest), c.naNota != nullptr)
            << "cMun na nota: " << (tela->dest ? tela->dest->_cMun.toStdString() : std::string("-"));
        if (tela->dest && c.naNota) {
            EXPECT_EQ(tela->dest->_cMun.trimmed(), QString::fromLatin1(c.naNota));
        }
    }
}

// The supplier's active flag as another program may write it: active only
// when it holds 'S' in any case, as every other reader of the flag (the
// recipient form's own person search, the carrier list) takes it; NULL and
// blank are not active. Another nature takes the person whatever the flag.
TEST_P(DestinatarioNFeEmBanco, FornecedorComMarcaDeAtivoDeOutroPrograma) {
    struct Caso {
        const char* marca;
        bool aceito;
    };
    for (const Caso& c : std::vector<Caso>{
             {"'S'", true}, {"'s'", true}, {"'N'", false}, {"'n'", false}, {"NULL", false}, {"''", false}}) {
        SCOPED_TRACE(c.marca);
        executar(QStringLiteral("update Pessoa set dsAtivo = %1 where cdPessoa = 7").arg(QLatin1String(c.marca)));
        const std::size_t avisos = tela.roteiro.mostradas().size();
        EXPECT_EQ(carregar(7, 2), c.aceito);
        EXPECT_EQ(static_cast<bool>(tela->dest), c.aceito);
        if (!c.aceito) {
            ASSERT_EQ(tela.roteiro.mostradas().size(), avisos + 1);
            EXPECT_EQ(tela.roteiro.mostradas().back().texto, QStringLiteral("Este fonecedor não está ativo"));
        } else {
            EXPECT_EQ(tela.roteiro.mostradas().size(), avisos);
        }
        EXPECT_TRUE(carregar(7, 3));
    }
}

INSTANCIAR_EM_CADA_BANCO(DestinatarioNFeEmBanco);

} // namespace arquivo_DestinatarioNFeTest
