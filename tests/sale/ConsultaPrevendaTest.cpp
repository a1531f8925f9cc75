// The search of pre-sales, orders and coupons: its lists as a table of
// filters on both engines, every typed value and loaded number bound; and
// the form itself opened with "*" from the pre-sale field, confirming a
// pre-sale into the sale or, on "As lançadas", handing nothing back.

#include <gtest/gtest.h>

#include "fiscal/TotaisNF.h"
#include "platform/db/Query.h"
#include "platform/money/TextoDecimal.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "sale/dialogs/FrmConsultaListas.h"
#include "sale/dialogs/FrmConsultaPrevenda.h"
#include "platform/ui/CampoData.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/CenarioTela.h"

#include <QRadioButton>
#include <QTemporaryDir>

#include <algorithm>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ConsultaPrevendaTest {

namespace {

const QDate DIA(2026, 3, 15);

class ConsultaPrevenda : public TesteEmModulo {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    void orcamento(int n, int cliente, const QDate& dia, const QString& forma, const QString& impresso, int objeto = 0,
                   const QString& emUso = QStringLiteral("N")) {
        executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, cdCliente, dtEmissao, vlValor, "
                                "dsFormatacao, dsImpresso, dsEmUso, nrObjeto, dsvendaweb, dsReferencia) values "
                                "(:n, 4, :c, :d, 10, :f, :i, :u, :o, 1, 'W1')"),
                 {{"n", n}, {"c", cliente}, {"d", QDateTime(dia, QTime(10, 30))}, {"f", forma}, {"i", impresso},
                  {"u", emUso}, {"o", objeto}});
        executar(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, "
                                "vlDesconto, dsSituacao) values (:n, 1, 2, 4, 2.5, 2.5, 'A')"),
                 {{"n", n}});
    }

    void lancamento(const QString& n, const QString& status, const QDate& dia, const QVariant& cancelado,
                    const QVariant& nota, const QString& modelo) {
        executar(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor, vlAcrescimo, "
                                "vlDesconto, dsCancelado, dsLancamento_1, dsModelo) values (:n, :s, 2, :d, 10, 0, 0, "
                                ":c, :nota, :m)"),
                 {{"n", n}, {"s", status}, {"d", QDateTime(dia, QTime(11, 0))}, {"c", cancelado}, {"nota", nota},
                  {"m", modelo}});
    }

    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo) values "
                                "(20, 'JOANA D''ARC', 'F', 'C', 'S')"));
        orcamento(201, 2, DIA, QStringLiteral("0"), QStringLiteral("N"));
        orcamento(202, 3, DIA, QStringLiteral("2"), QStringLiteral("N"));
        orcamento(203, 2, QDate(2026, 3, 2), QStringLiteral("0"), QStringLiteral("N"));
        orcamento(204, 2, DIA, QStringLiteral("0"), QStringLiteral("S"));
        orcamento(205, 20, DIA, QStringLiteral("0"), QStringLiteral("N"));
        orcamento(206, 2, DIA, QStringLiteral("0"), QStringLiteral("N"), 3);
        orcamento(207, 2, QDate(2026, 2, 20), QStringLiteral("0"), QStringLiteral("N"));
        orcamento(208, 2, DIA, QStringLiteral("0"), QStringLiteral("N"), 0, QStringLiteral("S"));
        lancamento(QStringLiteral("P1"), QStringLiteral("F"), DIA, {}, {}, QStringLiteral("55"));
        lancamento(QStringLiteral("P2"), QStringLiteral("F"), DIA, {}, QStringLiteral("NF9"), QStringLiteral("55"));
        lancamento(QStringLiteral("P3"), QStringLiteral("F"), DIA, QStringLiteral("S"), {}, QStringLiteral("55"));
        lancamento(QStringLiteral("E1"), QStringLiteral("E"), QDate(2026, 3, 1), {}, {}, QStringLiteral("65"));
        lancamento(QStringLiteral("E2"), QStringLiteral("E"), DIA, {}, {}, QStringLiteral("55"));
    }
};

struct CasoLista {
    const char* nome;
    TFiltroConsulta filtro;
    QStringList esperados;
    bool ordenar = false;  // rows of the same moment come in any order
};

TFiltroConsulta filtro(TTipoConsulta tipo, int periodo, int listar, const QString& texto = {}) {
    TFiltroConsulta f;
    f.tipo = tipo;
    f.periodo = periodo;
    f.data = DIA;
    f.listar = listar;
    f.texto = texto;
    return f;
}

} // namespace

TEST_P(ConsultaPrevenda, ListasComoTabela) {
    using T = TTipoConsulta;
    std::vector<CasoLista> casos{
        {"pré-vendas não lançadas do dia", filtro(T::prevenda, 0, 0), {"206", "205", "202", "201"}},
        {"do mês", filtro(T::prevenda, 1, 0), {"206", "205", "203", "202", "201"}},
        // The demo's pre-sale, O.S. and the pre-sales of its two comandas are open too.
        {"de todos os períodos", filtro(T::prevenda, 2, 0),
         {"1002", "1001", "902", "901", "207", "206", "205", "203", "202", "201"}},
        {"as lançadas", filtro(T::prevenda, 0, 1), {"204"}},
        {"todas do dia", filtro(T::prevenda, 0, 2), {"208", "206", "205", "204", "202", "201"}},
        {"pelo nome", filtro(T::prevenda, 0, 0, QStringLiteral("maria")), {"206", "201"}},
        {"nome com apóstrofo", filtro(T::prevenda, 0, 0, QStringLiteral("joana d'a")), {"205"}},
        // Wildcards typed stand for themselves, on every engine.
        {"nome só com %", filtro(T::prevenda, 0, 0, QStringLiteral("%")), {}},
        {"nome com _", filtro(T::prevenda, 0, 0, QStringLiteral("_aria")), {}},
        {"nome com barra invertida", filtro(T::prevenda, 0, 0, QStringLiteral("\\")), {}},
        {"nome com colchete", filtro(T::prevenda, 0, 0, QStringLiteral("[m]aria")), {}},
        {"nome com apóstrofo só", filtro(T::prevenda, 0, 0, QStringLiteral("'")), {}},
        {"pedidos com % no número", filtro(T::pedido, 0, 0, QStringLiteral("%")), {}},
        {"pedidos com _ no número", filtro(T::pedido, 0, 0, QStringLiteral("_1")), {}},
        {"O.S.", filtro(T::prevendaOS, 0, 0), {"206"}},
        {"pedidos do dia", filtro(T::pedido, 0, 1), {"P1"}},
        {"pedidos pelo número", filtro(T::pedido, 0, 0, QStringLiteral("P")), {"P1"}},
        {"O.S. de lançamentos", filtro(T::os, 0, 1), {"E2", "P1", "P2"}, true},
        {"cupons do mês", filtro(T::cupom, 1, 0), {"E1"}},
        {"cupons do dia", filtro(T::cupom, 0, 0), {}},
    };
    {
        CasoLista c{"pelo número nos quatro perfis", filtro(T::prevenda, 2, 0, QStringLiteral("20")),
                    {"205", "207", "203", "201", "206", "202"}};
        c.filtro.porNumero = true;
        casos.push_back(c);
    }
    for (const char* curinga : {"%", "2_", "\\", "[2]"}) {
        CasoLista c{"pelo número, com curinga digitado", filtro(T::prevenda, 2, 0, QString::fromUtf8(curinga)), {}};
        c.filtro.porNumero = true;
        casos.push_back(c);
    }
    {
        CasoLista c{"com o destinatário", filtro(T::prevenda, 0, 0), {"202"}};
        c.filtro.codigoDestinatario = QStringLiteral("3");
        casos.push_back(c);
        c.nome = "com o destinatário, sem as já carregadas";
        c.filtro.numerosCarregados = {QStringLiteral("000202")};
        c.esperados = {};
        casos.push_back(c);
    }
    {
        CasoLista c{"forma de pagamento da primeira carregada", filtro(T::prevenda, 0, 0), {"202"}};
        c.filtro.formaDePagamento = 2;
        casos.push_back(c);
    }
    {
        CasoLista c{"pedidos do destinatário sem os carregados", filtro(T::pedido, 0, 0), {}};
        c.filtro.codigoDestinatario = QStringLiteral("2");
        c.filtro.numerosCarregados = {QStringLiteral("P1")};
        casos.push_back(c);
    }
    {
        CasoLista c{"cupons do código no formulário ignoram o período", filtro(T::cupom, 0, 0), {"E1"}};
        c.filtro.codigoNoFormulario = QStringLiteral("2");
        casos.push_back(c);
    }

    for (const CasoLista& c : casos) {
        SCOPED_TRACE(c.nome);
        QStringList obtidos;
        for (const TLinhaConsulta& l : executarLista(modulo().conexao(), c.filtro)) obtidos << l.lancamento;
        QStringList esperados = c.esperados;
        if (c.ordenar) {
            std::sort(obtidos.begin(), obtidos.end());
            std::sort(esperados.begin(), esperados.end());
        }
        EXPECT_EQ(obtidos, esperados);
        // Typed text and loaded numbers are values, never part of the statement.
        const TSqlConsulta s = montarLista(c.filtro);
        if (c.filtro.texto.size() > 3) { EXPECT_FALSE(s.sql.contains(c.filtro.texto)); }
        for (const QString& n : c.filtro.numerosCarregados) EXPECT_FALSE(s.sql.contains(n)) << s.sql.toStdString();
    }
}

// Another program's marks on launches: 'N' (not cancelled) in any case is
// live and listed, as the import then finds it; 'S' is not; a coupon's 'D'
// stays listed as before.
TEST_P(ConsultaPrevenda, MarcasDeCanceladoDeOutroProgramaNasListas) {
    lancamento(QStringLiteral("P4"), QStringLiteral("F"), DIA, QStringLiteral("N"), {}, QStringLiteral("55"));
    lancamento(QStringLiteral("P5"), QStringLiteral("F"), DIA, QStringLiteral("n"), {}, QStringLiteral("55"));
    lancamento(QStringLiteral("P6"), QStringLiteral("F"), DIA, QStringLiteral("s"), {}, QStringLiteral("55"));
    lancamento(QStringLiteral("E3"), QStringLiteral("E"), QDate(2026, 3, 1), QStringLiteral("N"), {},
               QStringLiteral("65"));
    lancamento(QStringLiteral("E4"), QStringLiteral("E"), QDate(2026, 3, 1), QStringLiteral("D"), {},
               QStringLiteral("65"));
    lancamento(QStringLiteral("E5"), QStringLiteral("E"), QDate(2026, 3, 1), QStringLiteral("S"), {},
               QStringLiteral("65"));
    using T = TTipoConsulta;
    const std::vector<CasoLista> casos{
        {"pedidos do dia", filtro(T::pedido, 0, 1), {"P1", "P4", "P5"}},
        {"O.S. de lançamentos", filtro(T::os, 0, 1), {"E2", "P1", "P2", "P4", "P5"}},
        {"cupons do mês", filtro(T::cupom, 1, 0), {"E1", "E3", "E4"}},
    };
    for (const CasoLista& c : casos) {
        SCOPED_TRACE(c.nome);
        QStringList obtidos;
        for (const TLinhaConsulta& l : executarLista(modulo().conexao(), c.filtro)) obtidos << l.lancamento;
        std::sort(obtidos.begin(), obtidos.end());
        EXPECT_EQ(obtidos, c.esperados);
    }
}

// An order another program unlinked from its note with an empty or blank
// text (Lancto.dsLancamento_1) is an order not turned: listed among the
// orders, as NULL; one linked to a note is not.
TEST_P(ConsultaPrevenda, PedidoDesligadoDaNotaComTextoVazioNaLista) {
    lancamento(QStringLiteral("P4"), QStringLiteral("F"), DIA, {}, QStringLiteral(""), QStringLiteral("55"));
    lancamento(QStringLiteral("P5"), QStringLiteral("F"), DIA, {}, QStringLiteral("   "), QStringLiteral("55"));
    lancamento(QStringLiteral("P6"), QStringLiteral("F"), DIA, {}, QStringLiteral(" 000555"), QStringLiteral("55"));
    QStringList obtidos;
    for (const TLinhaConsulta& l : executarLista(modulo().conexao(), filtro(TTipoConsulta::pedido, 0, 1)))
        obtidos << l.lancamento;
    std::sort(obtidos.begin(), obtidos.end());
    EXPECT_EQ(obtidos, (QStringList{"P1", "P4", "P5"}));
}

// Another program's marks on pre-sales: in use 'n' or NULL is free and
// listed, as the import then takes it; launched 's' is launched and 'n'
// open, in each list.
TEST_P(ConsultaPrevenda, MarcasDeOutroProgramaNasPrevendas) {
    executar(QStringLiteral("delete from IteOrcamento where nrOrcamento between 201 and 299"));
    executar(QStringLiteral("delete from Orcamento where nrOrcamento between 201 and 299"));
    const auto prevenda = [this](int n, const char* impresso, const char* emUso) {
        orcamento(n, 2, DIA, QStringLiteral("0"), QString::fromLatin1(impresso), 0, QString::fromLatin1(emUso));
    };
    prevenda(211, "N", "n");
    prevenda(212, "N", "S");
    prevenda(213, "N", "s");
    prevenda(214, "s", "N");
    prevenda(215, "n", "N");
    executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, cdCliente, dtEmissao, vlValor, dsFormatacao, "
                            "dsImpresso, dsEmUso, nrObjeto) values (216, 4, 2, :d, 10, '0', 'N', NULL, 0)"),
             {{"d", QDateTime(DIA, QTime(10, 30))}});
    using T = TTipoConsulta;
    const std::vector<CasoLista> casos{
        {"as não lançadas e livres", filtro(T::prevenda, 0, 0), {"211", "215", "216"}},
        {"as lançadas", filtro(T::prevenda, 0, 1), {"214"}},
    };
    for (const CasoLista& c : casos) {
        SCOPED_TRACE(c.nome);
        QStringList obtidos;
        for (const TLinhaConsulta& l : executarLista(modulo().conexao(), c.filtro)) obtidos << l.lancamento;
        std::sort(obtidos.begin(), obtidos.end());
        EXPECT_EQ(obtidos, c.esperados);
    }
}

// A customer's name with accents, stored as typed («João Ávila») or in
// capitals («JOÃO BRANCO»), is found by the name typed in any case, on every
// engine, among the pre-sales and among the orders.
TEST_P(ConsultaPrevenda, NomeComAcentoAchadoEmQualquerCaixa) {
    executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo) values "
                            "(21, 'João Ávila', 'F', 'C', 'S')"));
    executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo) values "
                            "(22, 'JOÃO BRANCO', 'F', 'C', 'S')"));
    orcamento(209, 21, DIA, QStringLiteral("0"), QStringLiteral("N"));
    orcamento(210, 22, DIA, QStringLiteral("0"), QStringLiteral("N"));
    for (const auto& [numero, cliente] : {std::pair{"P21", 21}, std::pair{"P22", 22}})
        executar(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor, vlAcrescimo, "
                                "vlDesconto, dsModelo) values (:n, 'F', :c, :d, 10, 0, 0, '55')"),
                 {{"n", QString::fromLatin1(numero)}, {"c", cliente}, {"d", QDateTime(DIA, QTime(12, cliente))}});
    struct Caso {
        const char* digitado;
        QStringList prevendas, pedidos;
    } casos[] = {
        {"joão", {"210", "209"}, {"P22", "P21"}},
        {"JOÃO", {"210", "209"}, {"P22", "P21"}},
        {"João á", {"209"}, {"P21"}},
        {"JOÃO ÁVILA", {"209"}, {"P21"}},
        {"joão b", {"210"}, {"P22"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        const QString digitado = QString::fromUtf8(c.digitado);
        QStringList prevendas, pedidos;
        for (const TLinhaConsulta& l : executarLista(modulo().conexao(), filtro(TTipoConsulta::prevenda, 0, 0, digitado)))
            prevendas << l.lancamento;
        for (const TLinhaConsulta& l : executarLista(modulo().conexao(), filtro(TTipoConsulta::pedido, 0, 1, digitado)))
            pedidos << l.lancamento;
        EXPECT_EQ(prevendas, c.prevendas);
        EXPECT_EQ(pedidos, c.pedidos);
    }
}

// The columns of a pre-sale row: value with a comma, payment-form text,
// origin and web reference.
TEST_P(ConsultaPrevenda, ColunasDaPrevenda) {
    executar(QStringLiteral("update Orcamento set dsFormatacao = '3', dsFPagamento = '3X' where nrOrcamento = 202"));
    executar(QStringLiteral("update Orcamento set dsFormatacao = '6', dsFPagamento = NULL, dsvendaweb = 0 where "
                            "nrOrcamento = 201"));
    QMap<QString, TLinhaConsulta> porNumero;
    for (const TLinhaConsulta& l : executarLista(modulo().conexao(), filtro(TTipoConsulta::prevenda, 0, 0)))
        porNumero.insert(l.lancamento, l);
    ASSERT_TRUE(porNumero.contains(QStringLiteral("202")));
    EXPECT_EQ(porNumero[QStringLiteral("202")].valor, QStringLiteral("10,00"));
    EXPECT_EQ(porNumero[QStringLiteral("202")].forma, QStringLiteral("Cartão Parcelado 3X"));
    EXPECT_EQ(porNumero[QStringLiteral("202")].origem, QStringLiteral("WEB"));
    EXPECT_EQ(porNumero[QStringLiteral("202")].pedidoWeb, QStringLiteral("W1"));
    EXPECT_EQ(porNumero[QStringLiteral("201")].forma, QStringLiteral("Entrada + Cartão  "));
    EXPECT_EQ(porNumero[QStringLiteral("201")].origem, QStringLiteral("Balcão"));
    EXPECT_EQ(porNumero[QStringLiteral("202")].data, DIA.toString(QStringLiteral("dd/MM/yyyy")));

    const std::vector<std::pair<const char*, const char*>> formas{
        {"0", "À Vista"}, {"1", "A Prazo"}, {"2", "Cartão a Vista"}, {"4", "Cheque Pré"}, {"5", "Entrada + a Prazo"},
        {"7", "Entrada + Cheque Pré"}, {"8", "Garantia"}, {"9", "Transito"}, {"10", "Empenho"}, {"11", "Depósito"},
        {"12", "Cheque a Vista"}, {"13", "Cartao Debito"}, {"14", "Deposito/Transferencia/Pix"}, {"15", "Boleto"}};
    for (const auto& [codigo, texto] : formas)
        EXPECT_EQ(textoFormaPagamento(QString::fromUtf8(codigo), QString()), QString::fromUtf8(texto)) << codigo;
}

// A shift that crossed midnight (its business date the 30th of April, the
// server already on the 1st of May): the pre-sales, orders and coupons made
// since midnight are stored under the server's day. The list «do dia» opened
// on the shift's day runs to the server's day, and «do mês» to the server's
// month; a day or month chosen apart from the shift's is that one alone.
TEST_P(ConsultaPrevenda, DoDiaDeUmTurnoQueCruzouAMeiaNoite) {
    const QDate turno(2026, 4, 30);
    const QDate servidor(2026, 5, 1);
    executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo) values "
                            "(23, 'NOTURNO', 'F', 'C', 'S')"));
    for (const auto& [numero, emissao] : {std::pair{301, QDateTime(turno, QTime(23, 55))},
                                          std::pair{302, QDateTime(servidor, QTime(0, 2))},
                                          std::pair{303, QDateTime(turno.addDays(-1), QTime(23, 55))}})
        executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, cdCliente, dtEmissao, vlValor, "
                                "dsFormatacao, dsImpresso, dsEmUso, nrObjeto) values (:n, 4, 23, :d, 10, '0', 'N', "
                                "'N', 0)"),
                 {{"n", numero}, {"d", emissao}});
    for (const auto& [numero, status, modelo, emissao] :
         {std::tuple{"N1", "F", "55", QDateTime(turno, QTime(23, 50))},
          std::tuple{"N2", "F", "55", QDateTime(servidor, QTime(0, 10))},
          std::tuple{"C1", "E", "65", QDateTime(turno, QTime(23, 51))},
          std::tuple{"C2", "E", "65", QDateTime(servidor, QTime(0, 11))}})
        executar(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor, vlAcrescimo, "
                                "vlDesconto, dsModelo) values (:n, :s, 23, :d, 10, 0, 0, :m)"),
                 {{"n", QString::fromLatin1(numero)}, {"s", QString::fromLatin1(status)}, {"d", emissao},
                  {"m", QString::fromLatin1(modelo)}});
    using T = TTipoConsulta;
    const auto caso = [](T tipo, int periodo, const QDate& data, const QDate& diaDoTurno, const QDate& diaDoServidor) {
        TFiltroConsulta f;
        f.tipo = tipo;
        f.periodo = periodo;
        f.data = data;
        f.listar = tipo == T::prevenda ? 0 : 1;
        f.texto = tipo == T::cupom ? QStringLiteral("23") : QStringLiteral("NOTURNO");
        f.diaDoTurno = diaDoTurno;
        f.diaDoServidor = diaDoServidor;
        return f;
    };
    const std::vector<CasoLista> casos{
        {"pré-vendas do dia do turno", caso(T::prevenda, 0, turno, turno, servidor), {"301", "302"}, true},
        {"pedidos do dia do turno", caso(T::pedido, 0, turno, turno, servidor), {"N1", "N2"}, true},
        {"cupons do dia do turno", caso(T::cupom, 0, turno, turno, servidor), {"C1", "C2"}, true},
        {"pré-vendas do mês do turno", caso(T::prevenda, 1, turno, turno, servidor), {"301", "302", "303"}, true},
        {"cupons do mês do turno", caso(T::cupom, 1, turno, turno, servidor), {"C1", "C2"}, true},
        {"turno aberto no dia do servidor", caso(T::prevenda, 0, servidor, servidor, servidor), {"302"}},
        {"turno e servidor no mesmo dia", caso(T::prevenda, 0, turno, turno, turno), {"301"}},
        {"servidor sem resposta", caso(T::prevenda, 0, turno, turno, QDate()), {"301"}},
        {"servidor atrás do turno", caso(T::pedido, 0, turno, turno, turno.addDays(-1)), {"N1"}},
        {"outro dia escolhido", caso(T::prevenda, 0, turno.addDays(-1), turno, servidor), {"303"}},
        {"o dia do servidor escolhido", caso(T::pedido, 0, servidor, turno, servidor), {"N2"}},
        {"outro mês escolhido", caso(T::prevenda, 1, servidor, turno, servidor), {"302"}},
        {"sem o turno", caso(T::prevenda, 0, turno, QDate(), servidor), {"301"}},
    };
    for (const CasoLista& c : casos) {
        SCOPED_TRACE(c.nome);
        QStringList obtidos;
        for (const TLinhaConsulta& l : executarLista(modulo().conexao(), c.filtro)) obtidos << l.lancamento;
        if (c.ordenar) std::sort(obtidos.begin(), obtidos.end());
        EXPECT_EQ(obtidos, c.esperados);
    }
}

// --- the form on the real sale screen -------------------------------------------------

class ConsultaPrevendaNaTela : public TesteEmModulo, protected CenarioTela {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        abrir(pasta.path(), [](TPrincipal& t) { t.isNFC = true; });
        // Pre-sale 1001 of the demo data, issued today.
        executar(QStringLiteral("update Orcamento set dtEmissao = :d where nrOrcamento = 1001"),
                 {{"d", QDateTime(QDate::currentDate(), QTime(8, 0))}});
        colocarDestinatario();
    }

    // The sale screen opened again, empty, with the recipient of customer 2.
    void reabrir() {
        fechar();
        abrir(pasta.path(), [](TPrincipal& t) { t.isNFC = true; });
        colocarDestinatario();
    }

    void colocarDestinatario() {
        DadosDestinatario d;
        d.codigo = QStringLiteral("2");
        d.UF = QStringLiteral("SP");
        d.indFinal = 1;
        d.idDest = 1;
        d.indIEDest = QStringLiteral("9");
        d.tipoDestinatario = QStringLiteral("PFSEMIE");
        tela->dest = TDestinatario2G::NovoDestinatario(d);
    }

    void TearDown() override {
        fechar();
        TesteEmModulo::TearDown();
    }

    // "*" in the pre-sale field with `passos` run in the form.
    bool pesquisar(const std::function<void(TConsulta_prevenca&)>& passos) {
        focarCodigo();
        QTest::keyClick(tela->edtCodigoC, Qt::Key_F5);
        Vigia v = Vigia::quandoAbrir<TConsulta_prevenca>(passos);
        QTest::keyClick(tela->edtPrevendaC, '*');
        QApplication::processEvents();
        return v.rodou();
    }

    QTemporaryDir pasta;
};

TEST_P(ConsultaPrevendaNaTela, EnterCarregaAPrevendaEscolhida) {
    QStringList listados;
    QString seletor;
    EXPECT_TRUE(pesquisar([&](TConsulta_prevenca& f) {
        for (const TLinhaConsulta& l : f.linhas()) listados << l.lancamento;
        seletor = f.LblListados->text();
        QTest::keyClicks(f.EdtConsulta, QStringLiteral("MAR"));
        QTest::keyClick(f.EdtConsulta, Qt::Key_Return);
    }));
    EXPECT_EQ(listados, QStringList{QStringLiteral("1001")});
    EXPECT_EQ(seletor, QStringLiteral("Encontrados--> 1"));
    ASSERT_TRUE(tela->listaDePrevendas);
    ASSERT_EQ(tela->listaDePrevendas->Count(), 1);
    EXPECT_EQ(tela->listaDePrevendas->Items(0)->_numero, QStringLiteral("001001"));
    ASSERT_TRUE(tela->listaDeItensNF);
    EXPECT_EQ(tela->listaDeItensNF->Count(), 2);
    EXPECT_EQ(Consulta_prevenca, nullptr);
}

// The form's F2 and F3 work from any of its controls, not only from the
// search field: F3 in the list closes it with nothing loaded, F2 there
// loads the highlighted pre-sale.
TEST_P(ConsultaPrevendaNaTela, F2EF3DeQualquerControle) {
    EXPECT_TRUE(pesquisar([](TConsulta_prevenca& f) {
        f.DBGrid1->setFocus();
        QTest::keyClick(f.DBGrid1, Qt::Key_F3);
        EXPECT_FALSE(f.isVisible());
        if (f.isVisible()) f.reject();
    }));
    EXPECT_TRUE(!tela->listaDePrevendas || tela->listaDePrevendas->Count() == 0);
    EXPECT_TRUE(pesquisar([](TConsulta_prevenca& f) {
        f.DBGrid1->setFocus();
        f.DBGrid1->selectRow(0);
        QTest::keyClick(f.DBGrid1, Qt::Key_F2);
        if (f.isVisible()) {
            ADD_FAILURE() << "F2 na lista não confirmou";
            f.reject();
        }
    }));
    ASSERT_TRUE(tela->listaDePrevendas);
    ASSERT_EQ(tela->listaDePrevendas->Count(), 1);
    EXPECT_EQ(tela->listaDePrevendas->Items(0)->_numero, QStringLiteral("001001"));
}

TEST_P(ConsultaPrevendaNaTela, AsLancadasNaoDevolvemNada) {
    executar(QStringLiteral("update Orcamento set dsImpresso = 'S' where nrOrcamento = 1001"));
    QStringList listados;
    EXPECT_TRUE(pesquisar([&](TConsulta_prevenca& f) {
        f.RgTipo->botao(1)->click();
        for (const TLinhaConsulta& l : f.linhas()) listados << l.lancamento;
        f.EdtConsulta->setFocus();
        QTest::keyClick(f.EdtConsulta, Qt::Key_Return);
    }));
    EXPECT_EQ(listados, QStringList{QStringLiteral("1001")});
    EXPECT_TRUE(tela->listaDePrevendaEstaVazia());
    EXPECT_TRUE(tela->listaDeItensEstaVazia());
}

// Ctrl+F11 in the search shows the launches already loaded in the sale and
// gives the focus back to the search field, the search still open.
TEST_P(ConsultaPrevendaNaTela, CtrlF11MostraOsLancamentosCarregados) {
    EXPECT_TRUE(pesquisar([&](TConsulta_prevenca& f) {
        QTest::keyClicks(f.EdtConsulta, QStringLiteral("MAR"));
        QTest::keyClick(f.EdtConsulta, Qt::Key_Return);
    }));
    ASSERT_EQ(tela->listaDePrevendas ? tela->listaDePrevendas->Count() : 0, 1);

    QStringList vistas;
    bool continuaAberta = false;
    bool focoNaBusca = false;
    EXPECT_TRUE(pesquisar([&](TConsulta_prevenca& f) {
        Vigia vista = Vigia::quandoAbrir<TFrmConsultaListas>([&](TFrmConsultaListas& d) {
            auto* grade = qobject_cast<QTableWidget*>(d.pgcConsulta->currentWidget());
            for (int l = 1; grade && l < grade->rowCount(); ++l)
                if (grade->item(l, 0) && !grade->item(l, 0)->text().isEmpty()) vistas << grade->item(l, 0)->text();
            QTest::keyClick(&d, Qt::Key_F12);
        });
        f.EdtConsulta->setFocus();
        QTest::keyClick(f.EdtConsulta, Qt::Key_F11, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_TRUE(vista.rodou());
        continuaAberta = f.isVisible();
        focoNaBusca = QApplication::focusWidget() == f.EdtConsulta;
        QTest::keyClick(f.EdtConsulta, Qt::Key_Escape);
    }));
    EXPECT_EQ(vistas, QStringList{QStringLiteral("001001")});
    EXPECT_TRUE(continuaAberta);
    EXPECT_TRUE(focoNaBusca);
    // Esc handed nothing more to the sale.
    EXPECT_EQ(tela->listaDePrevendas->Count(), 1);
}

// The issuers of [Emissores] ConsultaPrevendaEmTodas: "*" opens the search
// on all pre-sales (an old one is listed at once) and Esc in the pre-sale
// field keeps what was typed; every other issuer gets the day's pre-sales
// and Esc clears the field.
TEST_P(ConsultaPrevendaNaTela, EmissorQueConsultaEmTodas) {
    executar(QStringLiteral("update Orcamento set dtEmissao = :d where nrOrcamento = 1001"),
             {{"d", QDateTime(QDate(2024, 1, 2), QTime(8, 0))}});
    struct Caso {
        const char* nome;
        bool emTodas;
        int periodo;
        QStringList listados;
        QString campoDepoisDoEsc;
    } casos[] = {
        // the demo's finished O.S. 1002 is an old pre-sale too
        {"emissor da lista", true, 2, {QStringLiteral("1002"), QStringLiteral("1001")}, QStringLiteral("12")},
        {"outro emissor", false, 0, {}, QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        tela->perfil.consultaPrevendaEmTodas = c.emTodas;
        int periodo = -1;
        QStringList listados;
        EXPECT_TRUE(pesquisar([&](TConsulta_prevenca& f) {
            periodo = f.rgData->itemIndex();
            for (const TLinhaConsulta& l : f.linhas()) listados << l.lancamento;
            QTest::keyClick(f.EdtConsulta, Qt::Key_Escape);
        }));
        EXPECT_EQ(periodo, c.periodo);
        EXPECT_EQ(listados, c.listados);

        focarCodigo();
        QTest::keyClick(tela->edtCodigoC, Qt::Key_F5);
        QApplication::processEvents();
        QTest::keyClicks(tela->edtPrevendaC, QStringLiteral("12"));
        QTest::keyClick(tela->edtPrevendaC, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_EQ(tela->edtPrevendaC->text(), c.campoDepoisDoEsc);
        tela->edtPrevendaC->clear();
    }
    EXPECT_TRUE(tela->listaDePrevendaEstaVazia());
}

// The items of the highlighted pre-sale: each line's value is the exact
// quantity x price rounded once to the cent (halves away from zero), and
// «Valor Bruto» sums those lines, as the sale prices them once loaded; rows
// at the price they charge take none of the pre-sale's percentage (the sale
// gives it to no such row). Ties are where a double shows.
TEST_P(ConsultaPrevendaNaTela, ValoresDosItensNoDecimalExato) {
    struct Linha {
        const char* qtd;
        const char* preco;
    };
    struct Caso {
        const char* nome;
        const char* desconto;
        std::vector<Linha> linhas;
        QStringList valores;
        QString bruto;
    } casos[] = {
        {"empates sem desconto", "0", {{"1", "1.005"}, {"3", "0.335"}, {"1", "2.675"}},
         {"1,01", "1,01", "2,68"}, "Valor Bruto: 4,70"},
        {"empates negativos", "0", {{"-1", "1.005"}, {"-1", "0.145"}}, {"-1,01", "-0,15"}, "Valor Bruto: -1,16"},
        {"percentual que a venda não dá a estas linhas", "10", {{"1", "1.005"}, {"1", "3.25"}}, {"1,01", "3,25"},
         "Valor Bruto: 4,26"},
        {"percentual com empate", "18", {{"1", "3.25"}, {"2", "1.625"}}, {"3,25", "3,25"}, "Valor Bruto: 6,50"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        executar(QStringLiteral("delete from IteOrcamento where nrOrcamento = 1001"));
        executar(QStringLiteral("update Orcamento set nrDesconto = :d where nrOrcamento = 1001"),
                 {{"d", QString::fromLatin1(c.desconto).toDouble()}});
        int item = 1;
        for (const Linha& l : c.linhas)
            executar(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, "
                                    "vlDesconto, dsSituacao) values (1001, :i, 2, :q, :p, :p, 'A')"),
                     {{"i", item++}, {"q", QString::fromLatin1(l.qtd).toDouble()},
                      {"p", QString::fromLatin1(l.preco).toDouble()}});
        QStringList valores;
        QString bruto;
        EXPECT_TRUE(pesquisar([&](TConsulta_prevenca& f) {
            for (int r = 0; r < f.SgDados->rowCount(); ++r)
                if (f.SgDados->item(r, 3)) valores << f.SgDados->item(r, 3)->text();
            bruto = f.LblValorBruto->text();
            QTest::keyClick(f.EdtConsulta, Qt::Key_Escape);
        }));
        EXPECT_EQ(valores, c.valores);
        EXPECT_EQ(bruto, c.bruto);
    }
}

// The search shows each item as the sale that loads the pre-sale stores it:
// the sale takes each row's price and discount flag from the row, works the
// document discount out from the pre-sale's stored total (not from its
// percentage), and spreads it to the cent at the closing; where the total and
// the percentage disagree the search follows the sale. Each case: the
// header's total and percentage, the items (quantity, price charged, price
// before the item discount); the values the search shows, which must be the
// loaded sale's lines one by one after the closing's spread. (A sale line is
// never negative; the negative ties of the search are in the test above.)
TEST_P(ConsultaPrevendaNaTela, ItensComoAVendaOsGrava) {
    struct Linha {
        const char* qtd;
        const char* preco;
        const char* precoCheio;
    };
    struct Caso {
        const char* nome;
        bool descontoDoItem;   // mostrarDescontoItemPrevenda
        const char* total;
        const char* desconto;
        std::vector<Linha> linhas;
        QStringList valores;
    } casos[] = {
        // Rows at the price they charge take no document discount.
        {"percentual sem desconto nas linhas", false, "9", "10", {{"1", "5", "5"}, {"1", "5", "5"}}, {"5,00", "5,00"}},
        {"empates sem desconto", false, "2.01", "0", {{"1", "1.005", "1.005"}, {"3", "0.335", "0.335"}},
         {"1,01", "1,01"}},
        // Rows below their full price take the discount the total leaves.
        {"total de acordo com as linhas", true, "15", "0", {{"1", "10", "12"}, {"1", "5", "5"}}, {"10,00", "5,00"}},
        {"total abaixo do percentual", true, "9", "10", {{"1", "4", "5"}, {"1", "4", "5"}}, {"4,50", "4,50"}},
        {"total acima das linhas cobradas", true, "11", "0", {{"1", "4", "6"}, {"1", "4", "6"}}, {"5,50", "5,50"}},
        {"centavos a repartir", true, "10", "0", {{"1", "3.33", "3.34"}, {"1", "3.33", "3.34"}, {"1", "3.33", "3.34"}},
         {"3,33", "3,34", "3,33"}},
        {"empate na parte de cada linha", true, "2.01", "0", {{"1", "1", "1.005"}, {"1", "1", "1.005"}},
         {"1,00", "1,01"}},
        // A total that leaves the flagged row its full line gives no
        // percentage: the row keeps its own discount (0,175, 0,17 at the cent).
        {"total sem o desconto do item", true, "3.69", "0", {{"1", "2.5", "2.675"}, {"1", "1.005", "1.005"}},
         {"2,51", "1,01"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        reabrir();
        tela->mostrarDescontoItemPrevenda = c.descontoDoItem;
        executar(QStringLiteral("update Orcamento set dsImpresso = 'N', dsEmUso = 'N', nrDesconto = :d, vlValor = :v "
                                "where nrOrcamento = 1001"),
                 {{"d", QString::fromLatin1(c.desconto).toDouble()}, {"v", QString::fromLatin1(c.total).toDouble()}});
        executar(QStringLiteral("delete from IteOrcamento where nrOrcamento = 1001"));
        int item = 1;
        for (const Linha& l : c.linhas)
            executar(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, "
                                    "vlDesconto, valorDesconto, descontoItem, dsSituacao) values (1001, :i, 2, :q, "
                                    ":p, :c, 0, 0, 'A')"),
                     {{"i", item++}, {"q", QString::fromLatin1(l.qtd).toDouble()},
                      {"p", QString::fromLatin1(l.preco).toDouble()}, {"c", QString::fromLatin1(l.precoCheio).toDouble()}});
        QStringList valores;
        EXPECT_TRUE(pesquisar([&](TConsulta_prevenca& f) {
            for (int r = 0; r < f.SgDados->rowCount(); ++r)
                if (f.SgDados->item(r, 3)) valores << f.SgDados->item(r, 3)->text();
            f.EdtConsulta->setFocus();
            QTest::keyClick(f.EdtConsulta, Qt::Key_Return);
        }));
        EXPECT_EQ(valores, c.valores);
        // The closing's spread of the document discount, then each line as
        // the sale stores it: its value less its discount.
        ASSERT_TRUE(tela->listaDeItensNF);
        TTotaisNF(tela->contextoItem()).fixarDescontoDoDocumento();
        QStringList naVenda;
        for (const TItemNF* i : *tela->listaDeItensNF)
            naVenda << decimal::formatarMoeda(valorDaLinha(*i) - i->_vDesconto);
        EXPECT_EQ(naVenda, c.valores);
    }
}

// The items shown for an order on the search form: another program's 'N'
// (not cancelled) item is shown, as the import loads it; an item 'S'
// (cancelled in the order) is not.
TEST_P(ConsultaPrevendaNaTela, ItensDoPedidoComMarcasDeOutroPrograma) {
    executar(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor, vlAcrescimo, "
                            "vlDesconto, dsModelo) values ('P9', 'F', 2, :d, 15, 0, 0, '55')"),
             {{"d", QDateTime(QDate::currentDate(), QTime(9, 0))}});
    int k = 0;
    for (const QVariant& marca : {QVariant(), QVariant(QStringLiteral("n")), QVariant(QStringLiteral("s"))})
        executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                                "vlUnitario, vlUnitario_Bruto, dsCFOP, dsCancelado) values ('P9', 2, 'F', :k, 2, 1, 5, "
                                "5, '5102', :m)"),
                 {{"k", ++k}, {"m", marca}});
    TConsulta_prevenca f(*tela);
    f.tipoConsulta = TTipoConsulta::pedido;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QStringList listados;
    for (const TLinhaConsulta& l : f.linhas()) listados << l.lancamento.trimmed();
    ASSERT_TRUE(listados.contains(QStringLiteral("P9"))) << listados.join(QLatin1Char(',')).toStdString();
    f.DBGrid1->selectRow(static_cast<int>(listados.indexOf(QStringLiteral("P9"))));
    f.DBGrid1CellClick();
    int mostrados = 0;
    for (int r = 0; r < f.SgDados->rowCount(); ++r)
        if (f.SgDados->item(r, 0) && !f.SgDados->item(r, 0)->text().trimmed().isEmpty()) ++mostrados;
    EXPECT_EQ(mostrados, 2);
    f.reject();
}

// The items shown for an open pre-sale whose launched mark another program
// wrote as 'n': listed as open, its items shown as the import loads them.
TEST_P(ConsultaPrevendaNaTela, ItensDaPrevendaComMarcaDeOutroPrograma) {
    executar(QStringLiteral("update Orcamento set dsImpresso = 'n' where nrOrcamento = 1001"));
    TConsulta_prevenca f(*tela);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QStringList listados;
    for (const TLinhaConsulta& l : f.linhas()) listados << l.lancamento.trimmed();
    ASSERT_TRUE(listados.contains(QStringLiteral("1001"))) << listados.join(QLatin1Char(',')).toStdString();
    f.DBGrid1->selectRow(static_cast<int>(listados.indexOf(QStringLiteral("1001"))));
    f.DBGrid1CellClick();
    int mostrados = 0;
    for (int r = 0; r < f.SgDados->rowCount(); ++r)
        if (f.SgDados->item(r, 0) && !f.SgDados->item(r, 0)->text().trimmed().isEmpty()) ++mostrados;
    EXPECT_EQ(mostrados, 2);
    f.reject();
}

// A pre-sale's quantity (a FLOAT column) loads rounded on the digits it
// holds at the shift's places, as a typed quantity is: 1,2345 kg is 1,2345
// at four places and 1,235 at three, never the 1,234 of the double nearest
// to it (1,23449…).
TEST_P(ConsultaPrevendaNaTela, QuantidadeDaPrevendaNasCasasDoTurnoSemPassarPeloDouble) {
    const struct {
        int casas;
        const char* naPrevenda;
        double quantidade;
        const char* valor;   // the line at 100,00 the kilo
    } casos[] = {{4, "1.2345", 1.2345, "123.45"}, {3, "1.2345", 1.235, "123.50"}, {3, "2.0005", 2.001, "200.10"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.naPrevenda << " / " << c.casas);
        reabrir();
        tela->vCasasQtd = c.casas;
        const double q = QString::fromLatin1(c.naPrevenda).toDouble();
        executar(QStringLiteral("update Orcamento set dsImpresso = 'N', dsEmUso = 'N', nrDesconto = 0, vlValor = :v "
                                "where nrOrcamento = 1001"),
                 {{"v", QString::fromLatin1(c.valor).toDouble()}});
        executar(QStringLiteral("delete from IteOrcamento where nrOrcamento = 1001"));
        executar(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, "
                                "vlDesconto, valorDesconto, descontoItem, dsSituacao) values (1001, 1, 13, :q, 100, 100, "
                                "0, 0, 'A')"),
                 {{"q", q}});
        EXPECT_TRUE(pesquisar([&](TConsulta_prevenca& f) {
            f.EdtConsulta->setFocus();
            QTest::keyClick(f.EdtConsulta, Qt::Key_Return);
        }));
        ASSERT_TRUE(tela->listaDeItensNF);
        ASSERT_EQ(tela->listaDeItensNF->Count(), 1);
        const TItemNF* item = tela->listaDeItensNF->Items(0);
        EXPECT_DOUBLE_EQ(item->_quantidade, c.quantidade);
        EXPECT_EQ(decimal::valorDaLinha(item->_quantidade, item->_precoUnitario),
                  *Currency::deTexto(QString::fromLatin1(c.valor)));
    }
}

// The search opened with «*» on a shift that crossed midnight (its business
// date yesterday, the server's today): the pre-sale made at 23:55 of the
// shift's day and the one made at 00:02 of the server's are both listed, and
// the one made after midnight is loaded by Enter.
TEST_P(ConsultaPrevendaNaTela, PrevendaDepoisDaMeiaNoiteNoTurnoQueACruzou) {
    const QDate servidor = db::lerDataDoServidor(modulo().conexao());
    ASSERT_TRUE(servidor.isValid());
    tela->turno.dataServidor = servidor.addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
    executar(QStringLiteral("update Orcamento set dtEmissao = :d where nrOrcamento = 1001"),
             {{"d", QDateTime(servidor.addDays(-1), QTime(23, 55))}});
    executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, cdCliente, dsFlag, dtEmissao, nrDesconto, vlValor, "
                            "vlTaxaEntrega, dsFormatacao, tipoPedido, dsImpresso, dsEmUso, Conferido, nrObjeto, "
                            "dsvendaweb) select 1003, cdPessoa, cdCliente, dsFlag, :d, nrDesconto, vlValor, "
                            "vlTaxaEntrega, dsFormatacao, tipoPedido, 'N', 'N', Conferido, nrObjeto, dsvendaweb "
                            "from Orcamento where nrOrcamento = 1001"),
             {{"d", QDateTime(servidor, QTime(0, 2))}});
    executar(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, vlDesconto, "
                            "valorDesconto, descontoItem, dsSituacao, id_Entrega) select 1003, cdIteLcto, cdProduto, "
                            "nrQtd, vlPreco, vlDesconto, valorDesconto, descontoItem, dsSituacao, id_Entrega "
                            "from IteOrcamento where nrOrcamento = 1001"));
    QStringList listados;
    QDate naData;
    EXPECT_TRUE(pesquisar([&](TConsulta_prevenca& f) {
        naData = f.DateTimePicker1->date();
        QTest::keyClicks(f.EdtConsulta, QStringLiteral("MAR"));
        for (const TLinhaConsulta& l : f.linhas()) listados << l.lancamento;
        f.EdtConsulta->setFocus();
        QTest::keyClick(f.EdtConsulta, Qt::Key_Return);
    }));
    EXPECT_EQ(naData, servidor.addDays(-1));
    EXPECT_EQ(listados, (QStringList{QStringLiteral("1003"), QStringLiteral("1001")}));
    ASSERT_TRUE(tela->listaDePrevendas);
    ASSERT_EQ(tela->listaDePrevendas->Count(), 1);
    EXPECT_EQ(tela->listaDePrevendas->Items(0)->_numero, QStringLiteral("001003"));
}

INSTANCIAR_EM_CADA_BANCO(ConsultaPrevenda);
INSTANCIAR_EM_CADA_BANCO(ConsultaPrevendaNaTela);

} // namespace arquivo_ConsultaPrevendaTest
