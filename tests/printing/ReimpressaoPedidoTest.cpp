// The order reprint without its window: the 40-column text line by line, its
// copy on a receipt printer listening on TCP and in Texto.txt, the search and
// the reading of a stored order, and the A4 report filled for a reprint and
// read back from its PDF, on SQLite and on PostgreSQL.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "platform/Excecao.h"
#include "platform/report/Saida.h"
#include "platform/ui/Mensagem.h"
#include "platform/money/TextoDecimal.h"
#include "printing/ReimpressaoPedido.h"
#include "printing/RelPedidos.h"
#include "printing/ComprovantesA4.h"
#include "devices/uFuncoesECF.h"
// The order cancellation goes in the same program as the reprint: its types
// and the reprint's must be told apart by name (one name, one type).
#include "fiscal/CancelamentoPedido.h"
#include "tests/fixtures/FerramentasPdf.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/printing/ComprovanteTeste.h"
#include "tests/printing/PedidoReimpressaoDeTeste.h"
#include "tests/fixtures/EmpatesDecimais.h"

#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ReimpressaoPedidoTest {

namespace {

const QDate HOJE(2026, 3, 9);
const QString TRACOS(39, QLatin1Char('-'));

Currency moeda(const QString& texto) { return Currency::deTexto(texto).value_or(Currency::deBruto(-1)); }
Currency moeda(const char* texto) { return moeda(QString::fromLatin1(texto)); }

TItemReimpressao itemDe(const QString& codigo, const QString& descricao, double quantidade, double bruto,
                        double unitario) {
    return {codigo, descricao, quantidade, Currency::deDouble(bruto), Currency::deDouble(unitario)};
}

TPedidoReimpressao pedidoDeTeste() {
    TPedidoReimpressao p;
    p.numero = QStringLiteral("000123");
    p.dataHora = QDateTime(QDate(2026, 3, 9), QTime(10, 11, 12));
    p.cdPessoa = 2;
    p.nomeCliente = QStringLiteral("MARIA DA SILVA");
    p.logradouro = QStringLiteral("RUA DAS FLORES");
    p.numeroEndereco = QStringLiteral("200");
    p.bairro = QStringLiteral("VILA MARIANA");
    p.cidade = QStringLiteral("SAO PAULO");
    p.uf = QStringLiteral("SP");
    p.observacaoCliente = QStringLiteral("CLIENTE DESDE 2024");
    p.nomeVendedor = QStringLiteral("JOAO VENDEDOR");
    p.itens = {itemDe(QStringLiteral("3"), QStringLiteral("ARROZ BRANCO TIPO 1 5KG"), 2, 25, 22.5),
               itemDe(QStringLiteral("5"), QStringLiteral("ACUCAR REFINADO 1KG"), 1, 45, 45)};
    p.pagamentos = {{QStringLiteral("Dinheiro"), Currency::deDouble(40)},
                    {QStringLiteral("Vend Prazo"), Currency::deDouble(50)}};
    p.parcelas = {{QStringLiteral("1"), Currency::deDouble(25), QDate(2026, 4, 9)},
                  {QStringLiteral("2"), Currency::deDouble(25), QDate(2026, 5, 9)}};
    return p;
}

TEmpresaReimpressao empresaDeTeste() {
    return {QStringLiteral("MERCADO KELV"),
            QStringLiteral("RUA DA AURORA 120 BOA VISTA RECIFE PERNAMBUCO BRASIL CEP 50050000"), false};
}

const QStringList LINHAS_DO_PEDIDO{
    QStringLiteral(" REIMPRESSAO DE PEDIDO  09/03/2026"),
    QString(18, QLatin1Char(' ')) + QStringLiteral("MERCADO KELV"),
    QStringLiteral("RUA DA AURORA 120 BOA VISTA RECIFE "),
    QStringLiteral("PERNAMBUCO BRASIL CEP 50050000"),
    TRACOS,
    QStringLiteral("Cliente: MARIA DA SILVA"),
    QStringLiteral("End....: RUA DAS FLORES, 200"),
    QStringLiteral("Bairro : VILA MARIANA"),
    QStringLiteral("Cid-Est: SAO PAULO - SP"),
    QStringLiteral("OBS: CLIENTE DESDE 2024"),
    TRACOS,
    QStringLiteral("Funcion.: JOAO VENDEDOR"),
    TRACOS,
    QStringLiteral("Pedido N.: 000123   09/03/2026 10:11:12"),
    TRACOS,
    QStringLiteral("Codigo Descricao    "),
    QStringLiteral("Qtd     Preco    Preco Desc      Total"),
    TRACOS,
    QStringLiteral("3     ARROZ BRANCO TIPO 1 5KG           "),
    QStringLiteral("2,00   25,00    22,50        45,00    "),
    QStringLiteral("5     ACUCAR REFINADO 1KG               "),
    QStringLiteral("1,00   45,00    45,00        45,00    "),
    QString(40, QLatin1Char('-')),
    QStringLiteral("SUB TOTAL ==>   95,00"),
    QStringLiteral("DESCONTO ( R$ ) 5,00"),
    QStringLiteral("DESCONTO (  % ) 5,26"),
    QStringLiteral("TOTAL ======>   90,00"),
    QStringLiteral(" "),
    QStringLiteral("Assinatura:_____________________________"),
    QStringLiteral("Cliente : MARIA DA SILVA"),
    QStringLiteral("Forma de Pagamento: "),
    QStringLiteral("A vista: 40,00"),
    QStringLiteral("Vend Prazo: 50,00"),
    QStringLiteral("  Parcela 1: R$ 25,00 Venc: 09/04/2026"),
    QStringLiteral("  Parcela 2: R$ 25,00 Venc: 09/05/2026"),
    QStringLiteral("OBS: SEM VALOR FISCAL/SIMPLES CONFERENCIA"),
};

// --- the text ------------------------------------------------------------------------------

TEST(ReimpressaoPedidoTexto, LinhaALinha) {
    EXPECT_EQ(linhasReimpressaoPedido(pedidoDeTeste(), empresaDeTeste(), HOJE), LINHAS_DO_PEDIDO);
}

TEST(ReimpressaoPedidoTexto, ItemDeCodigo12ETemQuarentaColunas) {
    TPedidoReimpressao p = pedidoDeTeste();
    p.itens = {itemDe(QStringLiteral("12"), QStringLiteral("PARAFUSO"), 1, 1, 1)};
    const QStringList l = linhasReimpressaoPedido(p, empresaDeTeste(), HOJE);
    EXPECT_EQ(l.at(18), QStringLiteral("12    PARAFUSO") + QString(26, QLatin1Char(' ')));
    EXPECT_EQ(l.at(18).size(), 40);
}

TEST(ReimpressaoPedidoTexto, DescontoPercentualESubtotalZero) {
    const struct {
        const char* nome;
        double bruto, liquido;
        const char *subtotal, *desconto, *percentual, *total;
    } casos[] = {
        {"com desconto", 100, 90, "100,00", "10,00", "10,00", "90,00"},
        {"sem desconto", 10, 10, "10,00", "0,00", "0,00", "10,00"},
        {"brinde: subtotal zero", 0, 0, "0,00", "0,00", "0,00", "0,00"},
        {"acréscimo", 10, 11, "10,00", "-1,00", "-10,00", "11,00"},
    };
    for (const auto& c : casos) {
        TPedidoReimpressao p = pedidoDeTeste();
        p.itens = {itemDe(QStringLiteral("1"), QStringLiteral("X"), 1, c.bruto, c.liquido)};
        const QStringList l = linhasReimpressaoPedido(p, empresaDeTeste(), HOJE);
        const qsizetype i = l.indexOf(QString(40, QLatin1Char('-')));
        ASSERT_GT(i, 0) << c.nome;
        EXPECT_EQ(l.at(i + 1), QStringLiteral("SUB TOTAL ==>   ") + QString::fromUtf8(c.subtotal)) << c.nome;
        EXPECT_EQ(l.at(i + 2), QStringLiteral("DESCONTO ( R$ ) ") + QString::fromUtf8(c.desconto)) << c.nome;
        EXPECT_EQ(l.at(i + 3), QStringLiteral("DESCONTO (  % ) ") + QString::fromUtf8(c.percentual)) << c.nome;
        EXPECT_EQ(l.at(i + 4), QStringLiteral("TOTAL ======>   ") + QString::fromUtf8(c.total)) << c.nome;
    }
}

// Each line of the table of ties alone, then all of them in one order: the
// value column shows the line's value rounded once on the exact decimal, and
// SUB TOTAL and TOTAL are the sums of the printed lines.
TEST(ReimpressaoPedidoTexto, EmpatesDaLinhaSomamOTotal) {
    auto colunaValor = [](const QString& linha) { return linha.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(3); };
    TPedidoReimpressao todos = pedidoDeTeste();
    todos.itens.clear();
    Currency soma;
    for (const empates::Linha& c : empates::LINHAS) {
        const TItemReimpressao item{QStringLiteral("1"), QStringLiteral("X"), empates::numero(c.quantidade),
                                    moeda(c.preco), moeda(c.preco)};
        TPedidoReimpressao p = pedidoDeTeste();
        p.itens = {item};
        todos.itens << item;
        soma += moeda(c.valor);
        const QStringList l = linhasReimpressaoPedido(p, empresaDeTeste(), HOJE);
        const QString nome = QString::fromLatin1(c.quantidade) + QStringLiteral(" x ") + QString::fromLatin1(c.preco);
        EXPECT_EQ(colunaValor(l.at(19)).toStdString(), c.valor) << nome.toStdString();
        EXPECT_EQ(l.at(21), QStringLiteral("SUB TOTAL ==>   ") + QString::fromLatin1(c.valor)) << nome.toStdString();
        EXPECT_EQ(l.at(24), QStringLiteral("TOTAL ======>   ") + QString::fromLatin1(c.valor)) << nome.toStdString();
    }
    const QStringList l = linhasReimpressaoPedido(todos, empresaDeTeste(), HOJE);
    Currency impressas;
    for (qsizetype k = 0; k < todos.itens.size(); ++k) impressas += moeda(colunaValor(l.at(19 + 2 * k)));
    EXPECT_EQ(impressas, soma);
    const qsizetype fim = l.indexOf(QString(40, QLatin1Char('-')));
    ASSERT_GT(fim, 0);
    EXPECT_EQ(l.at(fim + 4), QStringLiteral("TOTAL ======>   ") + decimal::formatarMoeda(soma));
}

// The quantity column of a line on a tie of its second decimal rounds on the
// decimal the quantity stands for (1,005 prints 1,01, where its double gave
// 1,00), as the sale receipt prints it.
TEST(ReimpressaoPedidoTexto, QuantidadeNoEmpateArredondadaNoDecimal) {
    for (const empates::Caso& c : empates::CASOS) {
        if (c.casas != 2 || std::strlen(c.esperado) > 6) continue;
        TPedidoReimpressao p = pedidoDeTeste();
        p.itens = {TItemReimpressao{QStringLiteral("1"), QStringLiteral("X"), empates::numero(c.valor), moeda("1"),
                                    moeda("1")}};
        const QStringList l = linhasReimpressaoPedido(p, empresaDeTeste(), HOJE);
        EXPECT_EQ(l.at(19).split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0).toStdString(), c.esperado) << c.valor;
    }
}

TEST(ReimpressaoPedidoTexto, EmpresaCentradaEDescricaoLonga) {
    const std::pair<int, int> centradas[] = {{12, 18}, {10, 18}, {14, 16}, {13, 17}, {46, 0}, {47, 0}, {60, 0}, {0, 24}};
    for (const auto& [tamanho, brancos] : centradas) {
        TEmpresaReimpressao e = empresaDeTeste();
        e.nome = QString(tamanho, QLatin1Char('K'));
        EXPECT_EQ(linhasReimpressaoPedido(pedidoDeTeste(), e, HOJE).at(1), QString(brancos, QLatin1Char(' ')) + e.nome)
            << tamanho;
    }

    TPedidoReimpressao p = pedidoDeTeste();
    const QString longa = QStringLiteral("PARAFUSO SEXTAVADO ACO INOX M8 X 40 MM ROSCA TOTAL CX 100 UN ABC");
    p.itens = {itemDe(QStringLiteral("12"), longa, 1, 1, 1), itemDe(QStringLiteral("13"), QStringLiteral("CURTO"), 1, 1, 1)};
    TEmpresaReimpressao e = empresaDeTeste();
    e.descricaoLonga = true;
    QStringList l = linhasReimpressaoPedido(p, e, HOJE);
    EXPECT_EQ(l.at(18), QStringLiteral("12    ") + longa.left(33));
    EXPECT_EQ(l.at(19), longa.mid(33, 27));   // characters 34 to 60
    EXPECT_EQ(l.at(20).left(7), QStringLiteral("1,00   "));
    EXPECT_EQ(l.at(21), QStringLiteral("13    CURTO") + QString(29, QLatin1Char(' ')));
    e.descricaoLonga = false;
    l = linhasReimpressaoPedido(p, e, HOJE);
    EXPECT_EQ(l.at(18), QStringLiteral("12    ") + longa.left(31) + QStringLiteral("   "));
    EXPECT_EQ(l.at(19).left(7), QStringLiteral("1,00   "));
}

TEST(ReimpressaoPedidoTexto, SemCrediarioNaoHaParcelasEOutrosMeiosSemLinha) {
    TPedidoReimpressao p = pedidoDeTeste();
    p.pagamentos = {{QStringLiteral("Cartão"), Currency::deDouble(10)},
                    {QStringLiteral("Ch a Vista"), Currency::deDouble(20)},
                    {QStringLiteral("Ch a Prazo"), Currency::deDouble(30)},
                    {QStringLiteral("Depóst Bancário"), Currency::deDouble(1)},
                    {QStringLiteral("Credito"), Currency::deDouble(2)},
                    {QStringLiteral("Dupl Banco"), Currency::deDouble(3)}};
    const QStringList l = linhasReimpressaoPedido(p, empresaDeTeste(), HOJE);
    const qsizetype i = l.indexOf(QStringLiteral("Forma de Pagamento: "));
    ASSERT_GT(i, 0);
    EXPECT_EQ(l.mid(i + 1),
              (QStringList{QStringLiteral("Cartao: 10,00"), QStringLiteral("Ch a Vista: 20,00"),
                           QStringLiteral("Ch a Prazo: 30,00"), QStringLiteral("Depóst Bancário: 1,00"),
                           QStringLiteral("Credito: 2,00"), QStringLiteral("OBS: SEM VALOR FISCAL/SIMPLES CONFERENCIA")}));
}

// --- the copy --------------------------------------------------------------------------------

class ReimpressaoPedidoCopia : public ::testing::Test, public ComprovanteBase {};

TEST_F(ReimpressaoPedidoCopia, ElginPelaRedeComOCabecalhoNoLugarDasQuatroPrimeiras) {
    principal.modeloImpressora = QStringLiteral("ELGINI9");
    ImpressoraTcp tcp;
    naImpressoraTcp(tcp);
    imprimirCopiaReimpressao(imp, LINHAS_DO_PEDIDO, HOJE);
    QString texto = cabecalhoElginTeste() + QStringLiteral("\n<n><ce>REIMPRESSAO DE PEDIDO  09/03/2026</n></ce>\n");
    for (qsizetype i = 4; i < LINHAS_DO_PEDIDO.size(); ++i) texto += LINHAS_DO_PEDIDO.at(i) + QLatin1Char('\n');
    texto += QStringLiteral("\n\n\n\n</corte_parcial></zera>");
    EXPECT_EQ(textoComponenteReimpressao(LINHAS_DO_PEDIDO, cabecalhoElginTeste(), HOJE), texto);
    EXPECT_EQ(tcp.recebido(), bytesDoComponente({texto}));
    EXPECT_TRUE(comandos.isEmpty());
}

// The order's texts (customer, address, notes, seller, items) holding the
// component's tag words print as written on the network printer: a customer
// "</corte_total>" never cuts, an item "</abre_gaveta>" never opens the
// drawer.
TEST_F(ReimpressaoPedidoCopia, TextosComPalavrasDeTagSaemComoEscritos) {
    principal.modeloImpressora = QStringLiteral("ELGINI9");
    const auto impresso = [this](const QStringList& t) {
        TPedidoReimpressao p = pedidoDeTeste();
        p.nomeCliente = t[0];
        p.observacaoCliente = t[1];
        p.itens[0].descricao = t[2];
        p.nomeVendedor = t[3];
        ImpressoraTcp tcp;
        naImpressoraTcp(tcp);
        imprimirCopiaReimpressao(imp, linhasReimpressaoPedido(p, empresaDeTeste(), HOJE), HOJE);
        return tcp.recebido();
    };
    EXPECT_TRUE(saemComoEscritos(impresso, {QStringLiteral("</corte_total>MARIA"), QStringLiteral("<e>urgente</e>"),
                                            QStringLiteral("CABO </abre_gaveta> 2M"),
                                            QStringLiteral("JOAO <ignorar_tags><n>")}));
}

TEST_F(ReimpressaoPedidoCopia, ArquivoTextoComCincoLinhasECorte) {
    principal.modeloImpressora.clear();
    imprimirCopiaReimpressao(imp, LINHAS_DO_PEDIDO, HOJE);
    EXPECT_EQ(lerTexto(), ansi(LINHAS_DO_PEDIDO.join(QStringLiteral("\r\n")) +
                               QStringLiteral("\r\n \r\n \r\n \r\n \r\n \r\n\x1bm\r\n")));
    EXPECT_EQ(comandos, QStringList{comandoEsperado()});
}

// The printer off: the port does not open, the copy fails with the port and
// its reason (which the reprint form tells, once: no generic box before it)
// and the port is left closed.
TEST_F(ReimpressaoPedidoCopia, ImpressoraForaDoArFalhaEFechaAPorta) {
    ui::RoteiroAtivo roteiro;
    principal.modeloImpressora = QStringLiteral("ELGINI9");
    QTcpServer fechado;
    fechado.listen(QHostAddress::LocalHost, 0);
    turno.portaDaImpressora = QStringLiteral("TCP:127.0.0.1:%1").arg(fechado.serverPort());
    fechado.close();
    QString motivo;
    try {
        imprimirCopiaReimpressao(imp, LINHAS_DO_PEDIDO, HOJE);
    } catch (const std::exception& e) {
        motivo = mensagemDe(e);
    }
    EXPECT_TRUE(motivo.startsWith(QStringLiteral("Não foi possível conectar à porta ") + turno.portaDaImpressora))
        << motivo.toStdString();
    EXPECT_FALSE(impressora.Ativo());
    EXPECT_TRUE(roteiro.mostradas().empty());
    EXPECT_TRUE(comandos.isEmpty());
}

// --- the database -------------------------------------------------------------------------------

class ReimpressaoPedidoBanco : public TesteEmModulo {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }
    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        inserirPedidosReimpressao(modulo());
    }
};

TEST_P(ReimpressaoPedidoBanco, BuscaPeloNumero) {
    const struct {
        const char* numero;
        bool encontrado;
    } casos[] = {{"000123", true}, {"000124", false}, {"000125", true}, {"999999", false}, {"", false},
                 {"000123' or '1'='1", false}, {"123", true}, {" 125 ", true}, {"124", false}, {"0123", true},
                 {"12a", false}, {"1230000", false}};
    for (const auto& c : casos)
        EXPECT_EQ(buscarPedidoReimpressao(modulo().conexao(), QString::fromLatin1(c.numero)).encontrado, c.encontrado)
            << c.numero;
    const TPedidoAchadoReimpressao p = buscarPedidoReimpressao(modulo().conexao(), QStringLiteral("000123"));
    // The cancellation's found order is another type of another size.
    static_assert(!std::is_same_v<TPedidoAchadoReimpressao, TPedidoEncontrado>);
    EXPECT_EQ(p.valor, Currency::deDouble(90));
    EXPECT_EQ(p.desconto, Currency::deDouble(10));
    EXPECT_EQ(p.cdPessoa, 2);
    EXPECT_EQ(p.destinatario, QStringLiteral("MARIA DA SILVA"));
    EXPECT_EQ(p.emissao, HOJE);
}

TEST_P(ReimpressaoPedidoBanco, LeituraDoPedidoDaOTextoDoPedido) {
    const TPedidoReimpressao p = lerPedidoReimpressao(modulo().conexao(), QStringLiteral("000123"));
    EXPECT_EQ(linhasReimpressaoPedido(p, empresaDeTeste(), HOJE), LINHAS_DO_PEDIDO);
    // A gift: no gross subtotal, no instalment lines.
    const QStringList brinde =
        linhasReimpressaoPedido(lerPedidoReimpressao(modulo().conexao(), QStringLiteral("000125")), empresaDeTeste(), HOJE);
    EXPECT_TRUE(brinde.contains(QStringLiteral("DESCONTO (  % ) 0,00")));
    EXPECT_TRUE(brinde.contains(QStringLiteral("A vista: 0,00")));
    EXPECT_FALSE(brinde.join(QLatin1Char('\n')).contains(QStringLiteral("Parcela")));
}

// An instalment written by another program with its surcharge or discount
// left NULL: the part counts as zero, and the copy prints the instalment's
// amount, as it does with the part at zero.
TEST_P(ReimpressaoPedidoBanco, ParteNulaDaParcelaContaComoZero) {
    for (const char* coluna : {"vlAcrescimo", "vlDesconto"}) {
        SCOPED_TRACE(coluna);
        executar(QStringLiteral("update Parcela set vlAcrescimo = 0, vlDesconto = 0 where dsLancamento = '000123'"));
        executar(QStringLiteral("update Parcela set %1 = NULL where dsLancamento = '000123'").arg(QLatin1String(coluna)));
        const TPedidoReimpressao p = lerPedidoReimpressao(modulo().conexao(), QStringLiteral("000123"));
        EXPECT_EQ(linhasReimpressaoPedido(p, empresaDeTeste(), HOJE).join(QLatin1Char('\n')).toStdString(),
                  LINHAS_DO_PEDIDO.join(QLatin1Char('\n')).toStdString());
    }
}

TEST_P(ReimpressaoPedidoBanco, RelatorioA4DaReimpressao) {
    QTemporaryDir pasta;
    rel::SaidaEmPdf saida(pasta.path());
    for (const bool meia : {true, false}) {
        SCOPED_TRACE(meia ? "meia folha" : "folha inteira");
        TfrmRelPedidos r(modulo().conexao());
        TOpcoesRelReimpressao o;
        o.meiaFolha = meia;
        ASSERT_TRUE(prepararRelatorioReimpressao(r, modulo().conexao(), QStringLiteral("000123"), 2, o, HOJE));
        ASSERT_TRUE(saida.imprimir(r.gerar()));
        QString erro;
        const QString arquivo = saida.arquivos.last();
        EXPECT_NEAR(pdf::info(arquivo, &erro).tamanhoMm.height(), meia ? 140 : 297, 0.5) << erro.toStdString();
        const QString t = pdf::texto(arquivo, true, &erro);
        for (const QString& frase :
             {QStringLiteral("Reimpressão: 09/03/2026"), QStringLiteral("Cliente.....: 2 - MARIA DA SILVA"),
              QStringLiteral("Telefone: 98888-7777"), QStringLiteral("CPF/CNPJ.: 52998224725"),
              QStringLiteral("Vendedor: JOAO VENDEDOR"), QStringLiteral("Cobrança: CARNE"),
              QStringLiteral("Orçamento: 000123"), QStringLiteral("Dinheiro: R$ 40,00"),
              QStringLiteral("000123-1/2 09/04/2026 25,00"), QStringLiteral("000123-2/2 09/05/2026 25,00"),
              QStringLiteral("ENTREGAR A TARDE"), QStringLiteral("Pedido")})
            EXPECT_TRUE(pdf::temFrase(t, frase)) << frase.toStdString() << "\n" << t.toStdString();
        EXPECT_FALSE(t.contains(QStringLiteral("000123-0/2")));   // paid
    }
}

TEST_P(ReimpressaoPedidoBanco, RelatorioA4PorPerfil) {
    QTemporaryDir pasta;
    rel::SaidaEmPdf saida(pasta.path());
    TfrmRelPedidos r(modulo().conexao());
    TOpcoesRelReimpressao o;
    o.observacoesDeTroca = true;
    o.semDescontoPercentual = true;
    ASSERT_TRUE(prepararRelatorioReimpressao(r, modulo().conexao(), QStringLiteral("000123"), 2, o, HOJE));
    EXPECT_FALSE(r.controle(QStringLiteral("QrlDescPorc")).visivel);
    EXPECT_EQ(r.banda(QStringLiteral("RLBand3")).altura, 360);
    ASSERT_TRUE(saida.imprimir(r.gerar()));
    QString erro;
    EXPECT_NEAR(pdf::info(saida.arquivos.last(), &erro).tamanhoMm.height(), 297, 0.5);
    const QString t = pdf::texto(saida.arquivos.last(), true, &erro);
    EXPECT_TRUE(pdf::temFrase(t, QStringLiteral("ATENÇÃO:"))) << t.toStdString();
    EXPECT_TRUE(pdf::temFrase(t, QStringLiteral("* Não trocamos mercadoria em promoção."))) << t.toStdString();
    EXPECT_FALSE(pdf::temFrase(t, QStringLiteral("Desconto %")));

    TfrmRelPedidos cancelado(modulo().conexao());
    EXPECT_FALSE(prepararRelatorioReimpressao(cancelado, modulo().conexao(), QStringLiteral("000124"), 2, {}, HOJE));
}

// A shift opened the day before and never closed goes on after midnight: the
// sale's launch carries the server's date (its emission), its till rows the
// shift's date, the day before. The reprint counts the till rows of the
// emission day and of the shift begun the day before; rows of any other day
// under the same launch key are not this sale's.
TEST_P(ReimpressaoPedidoBanco, VendaDepoisDaMeiaNoiteNumTurnoDaVesperaTemSeusPagamentos) {
    const QDateTime emissao(HOJE.addDays(1), QTime(0, 0));   // 10/03, the shift's date is 09/03
    modulo().executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, dtDataHora, "
                                     "vlValor, vlDesconto, vlAcrescimo, cdComissao, CDCOBRANCA) values "
                                     "('000126', 2, 'F', :dia, :hora, 60, 0, 0, 4, 1)"),
                      {{"dia", emissao}, {"hora", QDateTime(emissao.date(), QTime(0, 20))}});
    modulo().executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, "
                                     "nrQtd, vlUnitario, vlUnitario_Bruto) values ('000126', 2, 'F', 1, 5, 1, 60, 60)"));
    const struct {
        int dias;   // the till row's date against the emission
        const char* extenso;
        double valor;
    } linhas[] = {{-1, "Dinheiro", 25}, {-1, "Vend Prazo", 20}, {0, "Dinheiro", 15},
                  {-2, "Cartão", 70},   {1, "Credito", 80}};
    for (const auto& l : linhas)
        modulo().executar(QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, dsStatus, cdPessoa_1, dtData, "
                                         "vlValor, dsDeb_Cred, dsExtenso, dsCaixa, cdTurno, cd_Caixa) values "
                                         "('000126', 2, 'F', 5, :dia, :v, 'C', :e, 'Venda de Produtos', 1, 1)"),
                          {{"dia", emissao.addDays(l.dias)}, {"v", l.valor}, {"e", QString::fromUtf8(l.extenso)}});
    modulo().executar(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, nrParcelas, "
                                     "vlValor, dtVencimento, vlAcrescimo, vlDesconto) values "
                                     "('000126', 2, 'F', '000126-1/1', 1, 20, :venc, 0, 0)"),
                      {{"venc", QDateTime(QDate(2026, 4, 10), QTime(0, 0))}});

    const QStringList texto =
        linhasReimpressaoPedido(lerPedidoReimpressao(modulo().conexao(), QStringLiteral("000126")), empresaDeTeste(),
                                emissao.date());
    const qsizetype forma = texto.indexOf(QStringLiteral("Forma de Pagamento: "));
    ASSERT_GE(forma, 0);
    EXPECT_EQ(texto.mid(forma + 1).join(QStringLiteral(" / ")),
              QStringLiteral("A vista: 40,00 / Vend Prazo: 20,00 / " "  Parcela 1: R$ 20,00 Venc: 10/04/2026 / "
                             "OBS: SEM VALOR FISCAL/SIMPLES CONFERENCIA"));

    TfrmRelPedidos r(modulo().conexao());
    ASSERT_TRUE(prepararRelatorioReimpressao(r, modulo().conexao(), QStringLiteral("000126"), 2, {}, emissao.date()));
    EXPECT_EQ(r.controle(QStringLiteral("QrlDinheiro")).texto, QStringLiteral("40,00"))
        << r.controle(QStringLiteral("QrlDinheiro")).texto.toStdString();
    for (const char* outro : {"QrlCartao", "qrlCredito"})
        EXPECT_EQ(r.controle(QString::fromLatin1(outro)).texto, QStringLiteral("0,00")) << outro;
}

// The A4 report's boxes of the card and of the bank deposit show the sale's
// till rows of those tenders, as the 40-column copy does.
TEST_P(ReimpressaoPedidoBanco, RelatorioA4MostraCartaoEDeposito) {
    const QDateTime dia(HOJE, QTime(0, 0));
    modulo().executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, dtDataHora, "
                                     "vlValor, vlDesconto, vlAcrescimo, cdComissao, CDCOBRANCA) values "
                                     "('000128', 2, 'F', :dia, :dia, 60, 0, 0, 4, 1)"),
                      {{"dia", dia}});
    modulo().executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, "
                                     "nrQtd, vlUnitario, vlUnitario_Bruto) values ('000128', 2, 'F', 1, 5, 1, 60, 60)"));
    const struct {
        const char* extenso;
        double valor;
    } linhas[] = {{"Cartão", 30}, {"Depóst Bancário", 20}, {"Dinheiro", 10}};
    for (const auto& l : linhas)
        modulo().executar(QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, dsStatus, cdPessoa_1, dtData, "
                                         "vlValor, dsDeb_Cred, dsExtenso, dsCaixa, cdTurno, cd_Caixa) values "
                                         "('000128', 2, 'F', 5, :dia, :v, 'C', :e, 'Venda de Produtos', 1, 1)"),
                          {{"dia", dia}, {"v", l.valor}, {"e", QString::fromUtf8(l.extenso)}});

    TfrmRelPedidos r(modulo().conexao());
    ASSERT_TRUE(prepararRelatorioReimpressao(r, modulo().conexao(), QStringLiteral("000128"), 2, {}, HOJE));
    const struct {
        const char* caixa;
        const char* texto;
    } esperados[] = {{"QrlCartao", "30,00"}, {"qrlTransf", "20,00"}, {"QrlDinheiro", "10,00"}, {"qrlCredito", "0,00"}};
    for (const auto& e : esperados)
        EXPECT_EQ(r.controle(QString::fromLatin1(e.caixa)).texto.toStdString(), e.texto) << e.caixa;
}

// A sale paid with four cards of 25,00: the store keeps the first card with
// the sale, the second as a receivable under the customer and the sale's
// number, the third and fourth as receivables under their card companies,
// numbered from the sale's number ("000127", then "0000127"). The copy and
// the A4 report show the four cards. A receivable of the same number and
// company from another day, and a card settling the account (Recebimento
// de Contas), are not this sale's.
TEST_P(ReimpressaoPedidoBanco, CartoesEmRecebiveisDeOutrasAdministradorasEntramNaCopia) {
    const QDateTime dia(HOJE, QTime(0, 0));
    modulo().executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, dtDataHora, "
                                     "vlValor, vlDesconto, vlAcrescimo, cdComissao, CDCOBRANCA) values "
                                     "('000127', 2, 'F', :dia, :dia, 100, 0, 0, 4, 1)"),
                      {{"dia", dia}});
    modulo().executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, "
                                     "nrQtd, vlUnitario, vlUnitario_Bruto) values ('000127', 2, 'F', 1, 5, 1, 100, 100)"));
    const struct {
        const char* numero;
        int pessoa;
        const char* status;
        int dias;   // the launch's emission and the till row's date against the sale's
        const char* caixa;
    } linhas[] = {
        {"000127", 2, "F", 0, "Venda de Produtos"},       {"000127", 2, "B", 0, "Venda de Produtos"},
        {"000127", 43, "B", 0, "Venda de Produtos"},      {"0000127", 44, "B", 0, "Venda de Produtos"},
        {"00000127", 44, "B", -40, "Venda de Produtos"},  {"000000127", 45, "B", 0, "Recebimento de Contas"},
    };
    for (const auto& l : linhas) {
        const QString numero = QString::fromLatin1(l.numero), status = QString::fromLatin1(l.status);
        if (status == QLatin1String("B"))
            modulo().executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, "
                                             "CDCONVENIO) values (:n, :p, 'B', :dia, 0, :p)"),
                              {{"n", numero}, {"p", l.pessoa}, {"dia", dia.addDays(l.dias)}});
        modulo().executar(QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, dsStatus, cdPessoa_1, dtData, "
                                         "vlValor, dsDeb_Cred, dsExtenso, dsCaixa, cdTurno, cd_Caixa) values "
                                         "(:n, :p, :s, 5, :dia, 25, 'C', 'Cartão', :c, 1, 1)"),
                          {{"n", numero},
                           {"p", l.pessoa},
                           {"s", status},
                           {"dia", dia.addDays(l.dias)},
                           {"c", QString::fromLatin1(l.caixa)}});
    }

    const QStringList texto = linhasReimpressaoPedido(lerPedidoReimpressao(modulo().conexao(), QStringLiteral("000127")),
                                                      empresaDeTeste(), HOJE);
    const qsizetype forma = texto.indexOf(QStringLiteral("Forma de Pagamento: "));
    ASSERT_GE(forma, 0);
    EXPECT_EQ(texto.mid(forma + 1).join(QStringLiteral(" / ")).toStdString(),
              "Cartao: 100,00 / OBS: SEM VALOR FISCAL/SIMPLES CONFERENCIA");

    TfrmRelPedidos r(modulo().conexao());
    ASSERT_TRUE(prepararRelatorioReimpressao(r, modulo().conexao(), QStringLiteral("000127"), 2, {}, HOJE));
    EXPECT_EQ(r.controle(QStringLiteral("QrlCartao")).texto.toStdString(), "100,00");
}

// The card receivables of a sale another program wrote with their status
// as 'b' or 'B ' (the launch and its till row): they are the sale's payment
// all the same, in the copy and in the A4 report (four cards of 25,00).
TEST_P(ReimpressaoPedidoBanco, RecebiveisComStatusDeOutroProgramaEntramNaCopia) {
    const QDateTime dia(HOJE, QTime(0, 0));
    modulo().executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, dtDataHora, "
                                     "vlValor, vlDesconto, vlAcrescimo, cdComissao, CDCOBRANCA) values "
                                     "('000127', 2, 'F', :dia, :dia, 100, 0, 0, 4, 1)"),
                      {{"dia", dia}});
    modulo().executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, "
                                     "nrQtd, vlUnitario, vlUnitario_Bruto) values ('000127', 2, 'F', 1, 5, 1, 100, 100)"));
    const struct {
        const char* numero;
        int pessoa;
        const char* status;
    } linhas[] = {{"000127", 2, "F"}, {"000127", 2, "b"}, {"000127", 43, "B "}, {"0000127", 44, "b"}};
    for (const auto& l : linhas) {
        const QString numero = QString::fromLatin1(l.numero), status = QString::fromLatin1(l.status);
        if (status != QLatin1String("F"))
            modulo().executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, "
                                             "CDCONVENIO) values (:n, :p, :s, :dia, 0, :p)"),
                              {{"n", numero}, {"p", l.pessoa}, {"s", status}, {"dia", dia}});
        modulo().executar(QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, dsStatus, cdPessoa_1, dtData, "
                                         "vlValor, dsDeb_Cred, dsExtenso, dsCaixa, cdTurno, cd_Caixa) values "
                                         "(:n, :p, :s, 5, :dia, 25, 'C', 'Cartão', 'Venda de Produtos', 1, 1)"),
                          {{"n", numero}, {"p", l.pessoa}, {"s", status}, {"dia", dia}});
    }
    const QStringList texto = linhasReimpressaoPedido(lerPedidoReimpressao(modulo().conexao(), QStringLiteral("000127")),
                                                      empresaDeTeste(), HOJE);
    const qsizetype forma = texto.indexOf(QStringLiteral("Forma de Pagamento: "));
    ASSERT_GE(forma, 0);
    EXPECT_EQ(texto.mid(forma + 1).join(QStringLiteral(" / ")).toStdString(),
              "Cartao: 100,00 / OBS: SEM VALOR FISCAL/SIMPLES CONFERENCIA");
    TfrmRelPedidos r(modulo().conexao());
    ASSERT_TRUE(prepararRelatorioReimpressao(r, modulo().conexao(), QStringLiteral("000127"), 2, {}, HOJE));
    EXPECT_EQ(r.controle(QStringLiteral("QrlCartao")).texto.toStdString(), "100,00");
}

// The same number under another customer (a sale from a pre-sale keeps the
// pre-sale's number, another sale takes the counter's): the copy holds one
// customer's order, its items, payments and total, never both orders'.
TEST_P(ReimpressaoPedidoBanco, MesmoNumeroDeOutroClienteNaoEntraNaCopia) {
    const QDateTime dia(HOJE, QTime(0, 0));
    modulo().executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, dtDataHora, "
                                     "vlValor, vlDesconto, vlAcrescimo, cdComissao, CDCOBRANCA) values "
                                     "('000123', 3, 'F', :dia, :dia, 50, 0, 0, 4, 1)"),
                      {{"dia", dia}});
    modulo().executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, "
                                     "nrQtd, vlUnitario, vlUnitario_Bruto) values ('000123', 3, 'F', 1, 3, 5, 10, 10)"));
    modulo().executar(QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, dsStatus, cdPessoa_1, dtData, vlValor, "
                                     "dsDeb_Cred, dsExtenso, dsCaixa, cdTurno, cd_Caixa) values "
                                     "('000123', 3, 'F', 5, :dia, 50, 'C', 'Dinheiro', 'Venda de Produtos', 1, 1)"),
                      {{"dia", dia}});
    const auto totalDe = [](const QStringList& linhas) {
        for (const QString& l : linhas)
            if (l.startsWith(QStringLiteral("TOTAL ======>"))) return l;
        return QString();
    };
    // Without a customer: the first row's customer, and only that order.
    const TPedidoReimpressao qualquer = lerPedidoReimpressao(modulo().conexao(), QStringLiteral("000123"));
    const QStringList texto = linhasReimpressaoPedido(qualquer, empresaDeTeste(), HOJE);
    if (qualquer.cdPessoa == 2) {
        EXPECT_EQ(texto.join(QLatin1Char('\n')), LINHAS_DO_PEDIDO.join(QLatin1Char('\n')));
    } else {
        EXPECT_EQ(qualquer.cdPessoa, 3);
        EXPECT_EQ(qualquer.itens.size(), 1);
        EXPECT_EQ(totalDe(texto), QStringLiteral("TOTAL ======>   50,00")) << texto.join(QLatin1Char('\n')).toStdString();
    }
    // The customer the search found: that order, whichever row comes first.
    EXPECT_EQ(linhasReimpressaoPedido(lerPedidoReimpressao(modulo().conexao(), QStringLiteral("000123"), 2),
                                      empresaDeTeste(), HOJE)
                  .join(QLatin1Char('\n')),
              LINHAS_DO_PEDIDO.join(QLatin1Char('\n')));
    const TPedidoReimpressao doOutro = lerPedidoReimpressao(modulo().conexao(), QStringLiteral("000123"), 3);
    EXPECT_EQ(doOutro.cdPessoa, 3);
    ASSERT_EQ(doOutro.itens.size(), 1);
    const QStringList textoDoOutro = linhasReimpressaoPedido(doOutro, empresaDeTeste(), HOJE);
    EXPECT_EQ(totalDe(textoDoOutro), QStringLiteral("TOTAL ======>   50,00"));
    EXPECT_TRUE(textoDoOutro.contains(QStringLiteral("A vista: 50,00"))) << textoDoOutro.join(QLatin1Char('\n')).toStdString();
}

// A sale of a pre-sale with a delivery fee: the store keeps the fee as the
// launch's freight (vlFrete) and its total with it (20,00 of goods and 5,00
// of delivery, 25,00 paid in cash), the first receipt prints «ENTREGA» and
// «TOTAL 25,00». The copy shows the delivery and the same total; without a
// fee it has no delivery line. A freight of four places (rows of another
// program) is taken as the note takes a fee: at the cent, and none when not
// above zero (0,0040 is no delivery, not «ENTREGA 0,00»).
TEST_P(ReimpressaoPedidoBanco, EntregaDaPrevendaEntraNoTotalDaCopia) {
    const QDateTime dia(HOJE, QTime(0, 0));
    const struct {
        const char* numero;
        double frete;          // stored
        const char* entrega;   // printed; nullptr: no line
        const char* total;
    } casos[] = {{"007001", 5.0, "5,00", "25,00"},     {"007002", 0.0, nullptr, "20,00"},
                 {"007003", 0.004, nullptr, "20,00"},  {"007004", 0.005, "0,01", "20,01"},
                 {"007005", -0.005, nullptr, "20,00"}, {"007006", 2.675, "2,68", "22,68"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        const QString n = QString::fromLatin1(c.numero);
        const double total = QString::fromLatin1(c.total).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        modulo().executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, dtDataHora, "
                                         "vlValor, vlDesconto, vlAcrescimo, vlFrete, cdComissao) values "
                                         "(:n, 2, 'F', :dia, :dia, :total, 0, 0, :frete, 4)"),
                          {{"n", n}, {"dia", dia}, {"total", 20 + c.frete}, {"frete", c.frete}});
        for (int item : {1, 2})
            modulo().executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, "
                                             "cdProduto, nrQtd, vlUnitario, vlUnitario_Bruto, vlFrete) values "
                                             "(:n, 2, 'F', :i, :p, 1, 10, 10, 0)"),
                              {{"n", n}, {"i", item}, {"p", item == 1 ? 3 : 5}});
        modulo().executar(QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, dsStatus, cdPessoa_1, dtData, "
                                         "vlValor, dsDeb_Cred, dsExtenso, dsCaixa, cdTurno, cd_Caixa) values "
                                         "(:n, 2, 'F', 5, :dia, :v, 'C', 'Dinheiro', 'Venda de Produtos', 1, 1)"),
                          {{"n", n}, {"dia", dia}, {"v", total}});
        const QStringList texto =
            linhasReimpressaoPedido(lerPedidoReimpressao(modulo().conexao(), n, 2), empresaDeTeste(), HOJE);
        const qsizetype sub = texto.indexOf(QStringLiteral("SUB TOTAL ==>   20,00"));
        ASSERT_GE(sub, 0) << texto.join(QLatin1Char('\n')).toStdString();
        QStringList esperado;
        if (c.entrega) esperado << QStringLiteral("ENTREGA ( R$ )  ") + QString::fromLatin1(c.entrega);
        esperado << QStringLiteral("DESCONTO ( R$ ) 0,00") << QStringLiteral("DESCONTO (  % ) 0,00")
                 << QStringLiteral("TOTAL ======>   ") + QString::fromLatin1(c.total);
        EXPECT_EQ(texto.mid(sub + 1, esperado.size()).join(QLatin1Char('\n')).toStdString(),
                  esperado.join(QLatin1Char('\n')).toStdString());
        EXPECT_TRUE(texto.contains(QStringLiteral("A vista: ") + QString::fromLatin1(c.total)))
            << texto.join(QLatin1Char('\n')).toStdString();
    }
}

// The A4 reprint of a number two customers hold, for the customer the
// search found: its items come from that customer's launch, and so do the
// customer's name and documents, the note, the seller, the billing, the
// payments and the instalments, whichever customer's item row is the
// number's first.
TEST_P(ReimpressaoPedidoBanco, RelatorioA4DoMesmoNumeroTemOCabecalhoDoClienteBuscado) {
    const QDateTime dia(HOJE, QTime(0, 0));
    modulo().executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, dtDataHora, "
                                     "vlValor, vlDesconto, vlAcrescimo, cdComissao, CDCOBRANCA, dsOBS) values "
                                     "('000123', 3, 'F', :dia, :dia, 50, 0, 0, NULL, NULL, 'RETIRA NA LOJA')"),
                      {{"dia", dia}});
    // After customer 2's two item rows.
    modulo().executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, "
                                     "nrQtd, vlUnitario, vlUnitario_Bruto) values ('000123', 3, 'F', 3, 3, 5, 10, 10)"));
    modulo().executar(QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, dsStatus, cdPessoa_1, dtData, vlValor, "
                                     "dsDeb_Cred, dsExtenso, dsCaixa, cdTurno, cd_Caixa) values "
                                     "('000123', 3, 'F', 5, :dia, 50, 'C', 'Dinheiro', 'Venda de Produtos', 1, 2)"),
                      {{"dia", dia}});

    TfrmRelPedidos r(modulo().conexao());
    ASSERT_TRUE(prepararRelatorioReimpressao(r, modulo().conexao(), QStringLiteral("000123"), 3, {}, HOJE));
    const struct {
        const char* controle;
        const char* texto;
    } esperados[] = {{"QrlCliente", "3 - MERCADINHO BOM PRECO LTDA"},
                     {"QrlEndereco", "Endereço: AVENIDA RIO BRANCO"},
                     {"QrlCPF", "CPF/CNPJ.: 98765432000198"},
                     {"QrlObservacao", "RETIRA NA LOJA"},
                     {"QrlVendedor", "Vendedor: "},
                     {"qrlTipoCobranca", "Cobrança: "},
                     {"QrlDinheiro", "50,00"},
                     {"QrLblDocumento1", ""}};
    for (const auto& e : esperados)
        EXPECT_EQ(r.controle(QString::fromLatin1(e.controle)).texto.toStdString(), e.texto) << e.controle;
    // Customer 2's own A4 is as before.
    TfrmRelPedidos doPrimeiro(modulo().conexao());
    ASSERT_TRUE(prepararRelatorioReimpressao(doPrimeiro, modulo().conexao(), QStringLiteral("000123"), 2, {}, HOJE));
    EXPECT_EQ(doPrimeiro.controle(QStringLiteral("QrlCliente")).texto.toStdString(), "2 - MARIA DA SILVA");
    EXPECT_EQ(doPrimeiro.controle(QStringLiteral("QrlDinheiro")).texto.toStdString(), "40,00");
    EXPECT_EQ(doPrimeiro.controle(QStringLiteral("QrlVendedor")).texto.toStdString(), "Vendedor: JOAO VENDEDOR");
}

// Two sales of the same number on the same day (a sale from a pre-sale keeps
// the pre-sale's number, another takes the counter's), each paid with three
// cards or more, as the store writes them: the first card with the sale, the
// second under the customer, the rest under their card companies numbered
// from the sale's number ("000129", then "0000129"), each with a till row of
// the sale's till, shift and day, stamped in the sale's transaction. Sale A
// (customer 2) pays 100,00 in four cards of 25,00; sale B (customer 3) pays
// 30,00 in three cards of 10,00, its company card under 43 taking "0000129"
// since A holds "000129" there. Each copy and A4 shows its own cards only,
// whether B was sold at another till at the same moment, or at the same till
// and shift five minutes later. Rows of the same till and shift written
// without their moment (by another program) cannot be told apart: the
// company receivables go to neither copy rather than to both.
TEST_P(ReimpressaoPedidoBanco, MesmoNumeroNoMesmoDiaNaoMisturaRecebiveisDeCartao) {
    const QDateTime dia(HOJE, QTime(0, 0));
    const QDateTime horaA(HOJE, QTime(10, 0, 0, 100));
    const struct {
        const char* caso;
        int caixaB;
        int turnoB;
        int minutosB;   // B's stamp after A's; negative: no stamp on any row
        const char* cartaoA;
        const char* cartaoB;
    } casos[] = {{"outro caixa no mesmo instante", 2, 1, 0, "100,00", "30,00"},
                 {"mesmo caixa e turno, cinco minutos depois", 1, 1, 5, "100,00", "30,00"},
                 {"mesmo caixa, outro turno", 1, 2, 60, "100,00", "30,00"},
                 {"mesmo caixa e turno, linhas sem hora", 1, 1, -1, "50,00", "20,00"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        for (const char* tabela : {"Caixa", "Parcela", "IteLcto", "Lancto"})
            executar(QStringLiteral("delete from %1 where dsLancamento in ('000129', '0000129')")
                         .arg(QLatin1String(tabela)));
        const auto venda = [&](int cliente, int item, double total) {
            modulo().executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, "
                                             "dtDataHora, vlValor, vlDesconto, vlAcrescimo, cdComissao, CDCOBRANCA) "
                                             "values ('000129', :c, 'F', :dia, :dia, :v, 0, 0, 4, 1)"),
                              {{"c", cliente}, {"dia", dia}, {"v", total}});
            modulo().executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, "
                                             "cdProduto, nrQtd, vlUnitario, vlUnitario_Bruto) values "
                                             "('000129', :c, 'F', :i, 5, 1, :v, :v)"),
                              {{"c", cliente}, {"i", item}, {"v", total}});
        };
        // One till row; a receivable ("B") gets its launch header too, with
        // its card company (41 for the card kept under the customer).
        const auto linha = [&](const char* numero, int pessoa, const char* status, double valor, int caixa, int turno,
                               const QDateTime& hora) {
            const QString n = QString::fromLatin1(numero), s = QString::fromLatin1(status);
            if (s == QLatin1String("B"))
                modulo().executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, "
                                                 "vlValor, CDCONVENIO) values (:n, :p, 'B', :dia, 0, :convenio)"),
                                  {{"n", n}, {"p", pessoa}, {"dia", dia}, {"convenio", pessoa > 40 ? pessoa : 41}});
            modulo().executar(QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, dsStatus, cdPessoa_1, "
                                             "dtEfetiva, dtData, vlValor, dsDeb_Cred, dsExtenso, dsCaixa, cdTurno, "
                                             "cd_Caixa, dsFlag) values (:n, :p, :s, 5, :hora, :dia, :v, 'C', 'Cartão', "
                                             "'Venda de Produtos', :turno, :caixa, 'F')"),
                              {{"n", n}, {"p", pessoa}, {"s", s},
                               {"hora", c.minutosB < 0 ? QVariant(QMetaType(QMetaType::QDateTime)) : QVariant(hora)},
                               {"dia", dia}, {"v", valor},
                               {"turno", turno}, {"caixa", caixa}});
        };
        venda(2, 1, 100);
        linha("000129", 2, "F", 25, 1, 1, horaA);
        linha("000129", 2, "B", 25, 1, 1, horaA.addMSecs(4));
        linha("000129", 43, "B", 25, 1, 1, horaA.addMSecs(7));
        linha("0000129", 44, "B", 25, 1, 1, horaA.addMSecs(9));
        const QDateTime horaB = horaA.addSecs(60 * std::max(c.minutosB, 0));
        venda(3, 2, 30);
        linha("000129", 3, "F", 10, c.caixaB, c.turnoB, horaB);
        linha("000129", 3, "B", 10, c.caixaB, c.turnoB, horaB.addMSecs(3));
        linha("0000129", 43, "B", 10, c.caixaB, c.turnoB, horaB.addMSecs(6));

        for (const auto& [cliente, cartao] : {std::pair{2, c.cartaoA}, std::pair{3, c.cartaoB}}) {
            const QStringList texto = linhasReimpressaoPedido(
                lerPedidoReimpressao(modulo().conexao(), QStringLiteral("000129"), cliente), empresaDeTeste(), HOJE);
            const qsizetype forma = texto.indexOf(QStringLiteral("Forma de Pagamento: "));
            ASSERT_GE(forma, 0);
            EXPECT_EQ(texto.mid(forma + 1).join(QStringLiteral(" / ")).toStdString(),
                      "Cartao: " + std::string(cartao) + " / OBS: SEM VALOR FISCAL/SIMPLES CONFERENCIA")
                << "cliente " << cliente;
        }
        // The A4 of A (its item is the first row of the number).
        TfrmRelPedidos r(modulo().conexao());
        ASSERT_TRUE(prepararRelatorioReimpressao(r, modulo().conexao(), QStringLiteral("000129"), 2, {}, HOJE));
        EXPECT_EQ(r.controle(QStringLiteral("QrlCartao")).texto.toStdString(), c.cartaoA);
    }
}

// What the A4 report of a reprint lists: its product codes in order.
QString itensDoA4(TfrmRelPedidos& r) {
    QStringList codigos;
    const int i = r.QrMdRel.dados.indice(QStringLiteral("cdProduto"));
    for (const QVariantList& linha : r.QrMdRel.dados.linhas) codigos << linha.value(i).toString();
    return codigos.join(QLatin1Char(','));
}

QString itensDaCopia(const TPedidoReimpressao& p) {
    QStringList codigos;
    for (const TItemReimpressao& i : p.itens) codigos << i.codigo;
    return codigos.join(QLatin1Char(','));
}

// A product whose supplier is the sale's own customer (a shop that also sells
// to the store): the item is the sale's like any other, the first receipt
// printed it and the tenders paid it. Both copies list it, and the A4's
// header (note, title) comes from the order even when every item is such.
TEST_P(ReimpressaoPedidoBanco, ItemDeProdutoFornecidoPeloProprioClienteEntraNaCopia) {
    const char* casos[] = {"5", "3, 5"};
    for (const char* produtos : casos) {
        SCOPED_TRACE(produtos);
        executar(QStringLiteral("update Produto set cdPessoa = NULL where cdProduto in (3, 5)"));
        executar(QStringLiteral("update Produto set cdPessoa = 2 where cdProduto in (%1)").arg(QLatin1String(produtos)));
        const TPedidoReimpressao p = lerPedidoReimpressao(modulo().conexao(), QStringLiteral("000123"), 2);
        EXPECT_EQ(linhasReimpressaoPedido(p, empresaDeTeste(), HOJE).join(QLatin1Char('\n')).toStdString(),
                  LINHAS_DO_PEDIDO.join(QLatin1Char('\n')).toStdString());
        TfrmRelPedidos r(modulo().conexao());
        ASSERT_TRUE(prepararRelatorioReimpressao(r, modulo().conexao(), QStringLiteral("000123"), 2, {}, HOJE));
        EXPECT_EQ(itensDoA4(r).toStdString(), "3,5");
        EXPECT_EQ(r.controle(QStringLiteral("QrlObservacao")).texto.toStdString(), "ENTREGAR A TARDE");
        EXPECT_EQ(r.controle(QStringLiteral("QRLblTitulo")).texto.toStdString(), "Pedido");
    }
}

// The A4's title by the launch's status as another program writes it ('i',
// 'h ' and the like, found by the reprint's search as their capitals are):
// a repair is titled "Conserto", never "Pedido".
TEST_P(ReimpressaoPedidoBanco, TituloDoA4PeloStatusEscritoPorOutroPrograma) {
    const struct {
        const char* status;
        const char* titulo;
    } casos[] = {{"i", "Conserto"}, {"I ", "Conserto"}, {"h", "Outras Saídas"}, {"m ", "Devolução Fornecedor"},
                 {"f", "Pedido"}, {"I", "Conserto"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.status);
        for (const char* tabela : {"Lancto", "IteLcto", "Caixa", "Parcela"})
            executar(QStringLiteral("update %1 set dsStatus = '%2' where dsLancamento = '000123'")
                         .arg(QLatin1String(tabela), QLatin1String(c.status)));
        TfrmRelPedidos r(modulo().conexao());
        ASSERT_TRUE(prepararRelatorioReimpressao(r, modulo().conexao(), QStringLiteral("000123"), 2, {}, HOJE));
        EXPECT_EQ(itensDoA4(r).toStdString(), "3,5");
        EXPECT_EQ(r.controle(QStringLiteral("QRLblTitulo")).texto.toStdString(), c.titulo);
    }
}

// The database keeps no link between an item and the catalogue: the back
// office may take a sold product out of it, and another program may write an
// item with no product. The item is the order's all the same (the order's
// total counts it): the search finds the order, the 40-column copy prints
// every item and its subtotal and total add up to the order's, and the A4's
// header (customer, note, title) is the order's, also when no item has its
// product in the catalogue.
TEST_P(ReimpressaoPedidoBanco, ItemSemProdutoNoCadastroEntraNaBuscaNaCopiaENoA4) {
    const struct {
        const char* caso;
        const char* produtoDoItem1;   // SQL value of item 1's product (3 in the catalogue)
        const char* produtoDoItem2;   // item 2's (5 in the catalogue)
        const char* listados;
    } casos[] = {
        {"produto do item 2 fora do cadastro", "3", "999", "3,999"},
        {"item 2 sem produto", "3", "NULL", "3,"},
        {"nenhum item com produto no cadastro", "998", "NULL", "998,"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        executar(QStringLiteral("update IteLcto set cdProduto = %1 where dsLancamento = '000123' and cdIteLcto = 1")
                     .arg(QLatin1String(c.produtoDoItem1)));
        executar(QStringLiteral("update IteLcto set cdProduto = %1 where dsLancamento = '000123' and cdIteLcto = 2")
                     .arg(QLatin1String(c.produtoDoItem2)));

        const TPedidoAchadoReimpressao achado = buscarPedidoReimpressao(modulo().conexao(), QStringLiteral("123"));
        EXPECT_TRUE(achado.encontrado);
        EXPECT_EQ(achado.cdPessoa, 2);
        EXPECT_EQ(achado.valor, Currency::deDouble(90));

        const TPedidoReimpressao p = lerPedidoReimpressao(modulo().conexao(), QStringLiteral("000123"), 2);
        EXPECT_EQ(itensDaCopia(p).toStdString(), c.listados);
        // The copy of the catalogued order, each item without its product
        // printed with its code (none when it has none) and no description.
        QStringList esperadas = LINHAS_DO_PEDIDO;
        const auto semCadastro = [&esperadas](const char* doCadastro, const char* produto) {
            const QString linha = QString::fromLatin1(doCadastro);
            if (QLatin1String(produto) == linha.left(1)) return;
            const QString codigo = QLatin1String(produto) == QLatin1String("NULL") ? QString() : QString::fromLatin1(produto);
            const auto i = std::find_if(esperadas.begin(), esperadas.end(),
                                        [&linha](const QString& l) { return l.startsWith(linha); });
            ASSERT_NE(i, esperadas.end()) << doCadastro;
            *i = codigo.leftJustified(5) + QString(35, QLatin1Char(' '));
        };
        semCadastro("3     ARROZ", c.produtoDoItem1);
        semCadastro("5     ACUCAR", c.produtoDoItem2);
        EXPECT_EQ(linhasReimpressaoPedido(p, empresaDeTeste(), HOJE).join(QLatin1Char('\n')).toStdString(),
                  esperadas.join(QLatin1Char('\n')).toStdString());

        TfrmRelPedidos r(modulo().conexao());
        ASSERT_TRUE(prepararRelatorioReimpressao(r, modulo().conexao(), QStringLiteral("000123"), 2, {}, HOJE));
        EXPECT_EQ(itensDoA4(r).toStdString(), c.listados);
        EXPECT_EQ(r.controle(QStringLiteral("QrlObservacao")).texto.toStdString(), "ENTREGAR A TARDE");
        EXPECT_EQ(r.controle(QStringLiteral("QrlCliente")).texto.toStdString(), "2 - MARIA DA SILVA");
    }
}

// An item or a launch is cancelled when its flag says 'S' (as the shop's
// database compares flags: any case, trailing blanks ignored); NULL and
// anything else, such as the 'N' another program writes, is a live row. The
// search, the 40-column copy and the A4 report take the same rows.
TEST_P(ReimpressaoPedidoBanco, CanceladoSoComSNaBuscaNaCopiaENoA4) {
    const struct {
        const char* caso;
        const char* itens;        // the items marked
        const char* marca;        // on them
        const char* lancamento;   // on the launch
        bool achado;
        const char* listados;
    } casos[] = {
        {"sem marca", "", nullptr, nullptr, true, "3,5"},
        {"item 'N'", "5", "N", nullptr, true, "3,5"},
        {"os dois itens 'N'", "3, 5", "N", nullptr, true, "3,5"},
        {"lançamento 'N'", "", nullptr, "N", true, "3,5"},
        {"item 'S'", "5", "S", nullptr, true, "3"},
        {"item 's'", "5", "s", nullptr, true, "3"},
        {"lançamento 'S'", "", nullptr, "S", false, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QVariant nulo(QMetaType(QMetaType::QString));
        executar(QStringLiteral("update IteLcto set dsCancelado = NULL where dsLancamento = '000123'"));
        if (*c.itens)
            executar(QStringLiteral("update IteLcto set dsCancelado = :m where dsLancamento = '000123' and cdProduto in (%1)")
                         .arg(QLatin1String(c.itens)),
                     {{"m", QString::fromLatin1(c.marca)}});
        executar(QStringLiteral("update Lancto set dsCancelado = :m where dsLancamento = '000123'"),
                 {{"m", c.lancamento ? QVariant(QString::fromLatin1(c.lancamento)) : nulo}});

        EXPECT_EQ(buscarPedidoReimpressao(modulo().conexao(), QStringLiteral("000123")).encontrado, c.achado);
        const TPedidoReimpressao p = lerPedidoReimpressao(modulo().conexao(), QStringLiteral("000123"), 2);
        EXPECT_EQ(itensDaCopia(p).toStdString(), c.listados);
        if (QLatin1String(c.listados) == QLatin1String("3,5")) {
            EXPECT_EQ(linhasReimpressaoPedido(p, empresaDeTeste(), HOJE).join(QLatin1Char('\n')).toStdString(),
                      LINHAS_DO_PEDIDO.join(QLatin1Char('\n')).toStdString());
        }
        TfrmRelPedidos r(modulo().conexao());
        EXPECT_EQ(prepararRelatorioReimpressao(r, modulo().conexao(), QStringLiteral("000123"), 2, {}, HOJE), c.achado);
        EXPECT_EQ(itensDoA4(r).toStdString(), c.listados);
        if (c.achado) {
            EXPECT_EQ(r.controle(QStringLiteral("QrlObservacao")).texto.toStdString(), "ENTREGAR A TARDE");
        }
    }
}

// The customer's rows as another program may leave them: a person with no
// address row, with two, with an empty one, or not registered as a
// customer. The sale is found once by the search whatever the addresses; the
// 40-column copy, the reprint's A4 and the order's A4 print the customer's
// name, documents and one address, the same one in the three: a filled street
// before an empty one, then the first by street, number, complement,
// district, city, state and postcode.
TEST_P(ReimpressaoPedidoBanco, EnderecosDeOutroProgramaNaoTiramNemDobramOPedido) {
    struct Endereco {
        const char* logradouro;
        const char* numero;
        const char* bairro;
    };
    const struct {
        const char* caso;
        std::vector<Endereco> enderecos;  // person 2's rows, in the order written
        bool cliente;                     // the Cliente row is there
        const char* logradouro;
        const char* numero;
        const char* bairro;
        const char* observacao;
    } casos[] = {
        {"sem linha de endereço", {}, true, "", "", "", "CLIENTE DESDE 2024"},
        {"um endereço", {{"RUA DAS FLORES", "200", "VILA MARIANA"}}, true, "RUA DAS FLORES", "200", "VILA MARIANA",
         "CLIENTE DESDE 2024"},
        {"dois, o segundo primeiro pela regra",
         {{"RUA DAS FLORES", "200", "VILA MARIANA"}, {"ALAMEDA SANTOS", "5", "JARDINS"}}, true, "ALAMEDA SANTOS", "5",
         "JARDINS", "CLIENTE DESDE 2024"},
        {"dois, o primeiro primeiro pela regra",
         {{"RUA DAS FLORES", "200", "VILA MARIANA"}, {"RUA ZULU", "9", "CENTRO"}}, true, "RUA DAS FLORES", "200",
         "VILA MARIANA", "CLIENTE DESDE 2024"},
        {"dois iguais", {{"RUA DAS FLORES", "200", "VILA MARIANA"}, {"RUA DAS FLORES", "200", "VILA MARIANA"}}, true,
         "RUA DAS FLORES", "200", "VILA MARIANA", "CLIENTE DESDE 2024"},
        {"um vazio antes do preenchido", {{nullptr, nullptr, nullptr}, {"RUA DAS FLORES", "200", "VILA MARIANA"}}, true,
         "RUA DAS FLORES", "200", "VILA MARIANA", "CLIENTE DESDE 2024"},
        {"sem linha de cliente", {{"RUA DAS FLORES", "200", "VILA MARIANA"}}, false, "RUA DAS FLORES", "200",
         "VILA MARIANA", ""},
    };
    const auto texto = [](const char* t) {
        return t ? QVariant(QString::fromLatin1(t)) : QVariant(QMetaType(QMetaType::QString));
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        executar(QStringLiteral("delete from Endereco where cdPessoa = 2"));
        for (const Endereco& e : c.enderecos)
            executar(QStringLiteral("insert into Endereco (cdPessoa, nmLogradouro, nrNumero, dsBairro, dsCidade, dsUF) "
                                    "values (2, :l, :n, :b, 'SAO PAULO', 'SP')"),
                     {{"l", texto(e.logradouro)}, {"n", texto(e.numero)}, {"b", texto(e.bairro)}});
        if (!c.cliente) executar(QStringLiteral("delete from Cliente where cdPessoa = 2"));

        const TPedidoAchadoReimpressao achado = buscarPedidoReimpressao(modulo().conexao(), QStringLiteral("000123"));
        EXPECT_TRUE(achado.encontrado);
        EXPECT_EQ(achado.cdPessoa, 2);
        EXPECT_EQ(achado.valor, Currency::deDouble(90));

        const TPedidoReimpressao p = lerPedidoReimpressao(modulo().conexao(), QStringLiteral("000123"), 2);
        const QStringList linhas = linhasReimpressaoPedido(p, empresaDeTeste(), HOJE);
        QStringList esperadas = LINHAS_DO_PEDIDO;
        esperadas[6] = QStringLiteral("End....: %1, %2").arg(QLatin1String(c.logradouro), QLatin1String(c.numero));
        esperadas[7] = QStringLiteral("Bairro : ") + QLatin1String(c.bairro);
        esperadas[8] = QStringLiteral("Cid-Est: ") + (c.enderecos.empty() ? QStringLiteral(" - ") : QStringLiteral("SAO PAULO - SP"));
        esperadas[9] = QStringLiteral("OBS: ") + QLatin1String(c.observacao);
        EXPECT_EQ(linhas.join(QLatin1Char('\n')).toStdString(), esperadas.join(QLatin1Char('\n')).toStdString());
        // The sale's own receipt prints the same note.
        EXPECT_EQ(lerObservacaoImpressa(modulo().conexao(), 2).trimmed().toStdString(), c.observacao);

        TfrmRelPedidos r(modulo().conexao());
        ASSERT_TRUE(prepararRelatorioReimpressao(r, modulo().conexao(), QStringLiteral("000123"), 2, {}, HOJE));
        EXPECT_EQ(itensDoA4(r).toStdString(), "3,5");
        const struct {
            const char* controle;
            QString texto;
        } noA4[] = {{"QrlCliente", QStringLiteral("2 - MARIA DA SILVA")},
                    {"QrlCPF", QStringLiteral("CPF/CNPJ.: 52998224725")},
                    {"QrlEndereco", QStringLiteral("Endereço: ") + QLatin1String(c.logradouro)},
                    {"QrlBairro", QStringLiteral("Bairro: ") + QLatin1String(c.bairro)}};
        for (const auto& e : noA4)
            EXPECT_EQ(r.controle(QString::fromLatin1(e.controle)).texto.toStdString(), e.texto.toStdString())
                << e.controle;

        const TClienteRelPedido doPedido = lerClienteRelPedido(modulo().conexao(), 2);
        EXPECT_EQ(doPedido.logradouro.toStdString(), c.logradouro);
        EXPECT_EQ(doPedido.numero.toStdString(), c.numero);
        EXPECT_EQ(doPedido.bairro.toStdString(), c.bairro);
        EXPECT_EQ(doPedido.documento.trimmed().toStdString(), "52998224725");
        EXPECT_EQ(doPedido.telefone.trimmed().toStdString(), "98888-7777");
    }
}

// A person with no telephone row, one, two, or one without a number written
// first: the A4 of the sale and the A4 of its reprint print the same one, a
// filled number before an empty one, then the first by number.
TEST_P(ReimpressaoPedidoBanco, TelefonesDeOutroProgramaOMesmoNosDoisA4) {
    const struct {
        const char* caso;
        std::vector<const char*> telefones;   // person 2's rows, in the order written
        const char* esperado;
    } casos[] = {
        {"sem telefone", {}, ""},
        {"um", {"98888-7777"}, "98888-7777"},
        {"dois, o segundo primeiro pela regra", {"98888-7777", "3333-1111"}, "3333-1111"},
        {"dois, o primeiro primeiro pela regra", {"3333-1111", "98888-7777"}, "3333-1111"},
        {"um sem número antes", {nullptr, "98888-7777"}, "98888-7777"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        executar(QStringLiteral("delete from Telefone where cdPessoa = 2"));
        for (const char* t : c.telefones)
            executar(QStringLiteral("insert into Telefone (cdPessoa, nrDDD, nmTelefone) values (2, '11', :t)"),
                     {{"t", t ? QVariant(QString::fromLatin1(t)) : QVariant(QMetaType(QMetaType::QString))}});
        TfrmRelPedidos r(modulo().conexao());
        ASSERT_TRUE(prepararRelatorioReimpressao(r, modulo().conexao(), QStringLiteral("000123"), 2, {}, HOJE));
        EXPECT_EQ(r.controle(QStringLiteral("QrlTelefone")).texto.toStdString(),
                  std::string("Telefone: ") + c.esperado);
        EXPECT_EQ(lerClienteRelPedido(modulo().conexao(), 2).telefone.trimmed().toStdString(), c.esperado);
    }
}

// The customer's name the search shows, as another program may leave the
// person: the kind flag in another case or with blanks, missing, or a
// company without its company row. A company shows its corporate name, any
// other person its name; the field is never left empty.
TEST_P(ReimpressaoPedidoBanco, NomeDoClienteNaBuscaPelaRegraDoNomeImpresso) {
    const struct {
        const char* caso;
        const char* existir;
        const char* razao;   // P_Juridica of person 2, or none
        const char* esperado;
    } casos[] = {
        {"pessoa física", "F", nullptr, "MARIA DA SILVA"},
        {"empresa", "J", "MARIA DA SILVA ME", "MARIA DA SILVA ME"},
        {"empresa em minúscula e com brancos", "j ", "MARIA DA SILVA ME", "MARIA DA SILVA ME"},
        {"empresa sem a linha da empresa", "J", nullptr, "MARIA DA SILVA"},
        {"empresa de razão vazia", "J", "", "MARIA DA SILVA"},
        {"sem a marca", nullptr, nullptr, "MARIA DA SILVA"},
        {"física em minúscula", "f", nullptr, "MARIA DA SILVA"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        executar(QStringLiteral("delete from P_Juridica where cdPessoa = 2"));
        if (c.razao)
            executar(QStringLiteral("insert into P_Juridica (cdPessoa, CGC, nmRazao) values (2, '11222333000181', :r)"),
                     {{"r", QString::fromLatin1(c.razao)}});
        executar(QStringLiteral("update Pessoa set Existir = :e where cdPessoa = 2"),
                 {{"e", c.existir ? QVariant(QString::fromLatin1(c.existir)) : QVariant(QMetaType(QMetaType::QString))}});
        const TPedidoAchadoReimpressao p = buscarPedidoReimpressao(modulo().conexao(), QStringLiteral("000123"));
        ASSERT_TRUE(p.encontrado);
        EXPECT_EQ(p.destinatario.toStdString(), c.esperado);
    }
}

// The documents on the order's two A4 (the sale's and the reprint's) by the
// same kind rule as the printed name: a company only with the flag 'J' (any
// case, blanks ignored), any other person by its person row. A person with
// only the other kind's row (another program's) prints that row's, as the
// duplicatas find the debtor.
TEST_P(ReimpressaoPedidoBanco, DocumentosDoClienteNosDoisA4PelaMesmaMarca) {
    executar(QStringLiteral("insert into P_Juridica (cdPessoa, CGC, nmRazao, dsInscricaoEstadual) "
                            "values (2, '11222333000181', 'MARIA DA SILVA ME', '445566')"));
    executar(QStringLiteral("update P_Juridica set nmContato = 'ZE CONTATO' where cdPessoa = 2"));
    executar(QStringLiteral("update P_Fisica set dsIdentidade = '12345678-9' where cdPessoa = 2"));
    const struct {
        const char* caso;
        const char* existir;
        const char* documento;
        const char* registro;
        const char* sem = "";        // a kind's row the person lacks
        const char* semTambem = "";
    } casos[] = {
        {"física", "F", "52998224725", "12345678-9"},
        {"física em minúscula e com brancos", "f ", "52998224725", "12345678-9"},
        {"sem a marca", nullptr, "52998224725", "12345678-9"},
        {"empresa", "J", "11222333000181", "445566"},
        {"empresa em minúscula e com brancos", "j ", "11222333000181", "445566"},
        {"empresa só com a linha de pessoa física", "J", "52998224725", "12345678-9", "P_Juridica"},
        {"empresa em minúscula só com a linha de pessoa física", "j ", "52998224725", "12345678-9", "P_Juridica"},
        {"física só com a linha de empresa", "F", "11222333000181", "445566", "P_Fisica"},
        {"sem a marca, só com a linha de empresa", nullptr, "11222333000181", "445566", "P_Fisica"},
        {"empresa sem nenhuma das linhas", "J", "", "", "P_Juridica", "P_Fisica"},
    };
    const auto copia = [this](const char* tabela) {
        executar(QStringLiteral("create table Copia") + QLatin1String(tabela) + QStringLiteral(" as select * from ") +
                 QLatin1String(tabela) + QStringLiteral(" where cdPessoa = 2"));
    };
    copia("P_Fisica");
    copia("P_Juridica");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        for (const char* tabela : {"P_Fisica", "P_Juridica"}) {
            executar(QStringLiteral("delete from ") + QLatin1String(tabela) + QStringLiteral(" where cdPessoa = 2"));
            if (QLatin1String(tabela) != QLatin1String(c.sem) && QLatin1String(tabela) != QLatin1String(c.semTambem))
                executar(QStringLiteral("insert into ") + QLatin1String(tabela) + QStringLiteral(" select * from Copia") +
                         QLatin1String(tabela));
        }
        executar(QStringLiteral("update Pessoa set Existir = :e where cdPessoa = 2"),
                 {{"e", c.existir ? QVariant(QString::fromLatin1(c.existir)) : QVariant(QMetaType(QMetaType::QString))}});
        TfrmRelPedidos r(modulo().conexao());
        ASSERT_TRUE(prepararRelatorioReimpressao(r, modulo().conexao(), QStringLiteral("000123"), 2, {}, HOJE));
        EXPECT_EQ(r.controle(QStringLiteral("QrlCPF")).texto.toStdString(), std::string("CPF/CNPJ.: ") + c.documento);
        EXPECT_EQ(r.controle(QStringLiteral("QrlRG")).texto.toStdString(), std::string("RG/IE: ") + c.registro);
        const TClienteRelPedido doPedido = lerClienteRelPedido(modulo().conexao(), 2);
        EXPECT_EQ(doPedido.documento.trimmed().toStdString(), c.documento);
        EXPECT_EQ(doPedido.registro.trimmed().toStdString(), c.registro);
        // The nickname by the same rule: the company's contact, else the person's.
        EXPECT_EQ(lerApelidoCliente(modulo().conexao(), 2).trimmed().toStdString(),
                  QLatin1String(c.documento) == QLatin1String("11222333000181") ? "ZE CONTATO"
                  : *c.documento                                                ? "MARIA"
                                                                                : "");
    }
}

// Till rows another program wrote, with its own case and trailing blanks in
// the kind (dsCaixa) and the tender (dsExtenso): the copy and the A4 report
// read them as the shop's database compares these codes. A settlement
// written "RECEBIMENTO DE CONTAS" is not a payment of the order; a card
// company's receivable of the sale written "VENDA DE PRODUTOS" is; cash
// written "DINHEIRO " is cash, summed with the row written "Dinheiro".
TEST_P(ReimpressaoPedidoBanco, MarcasDoCaixaDeOutroProgramaPelaRegraDoBanco) {
    const QDateTime dia(HOJE, QTime(0, 0));
    modulo().executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, dtDataHora, "
                                     "vlValor, vlDesconto, vlAcrescimo, cdComissao, CDCOBRANCA) values "
                                     "('000129', 2, 'F', :dia, :dia, 100, 0, 0, 4, 1)"),
                      {{"dia", dia}});
    modulo().executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, "
                                     "nrQtd, vlUnitario, vlUnitario_Bruto) values ('000129', 2, 'F', 1, 5, 1, 100, 100)"));
    modulo().executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, "
                                     "CDCONVENIO) values ('000129', 43, 'B', :dia, 0, 43)"),
                      {{"dia", dia}});
    const struct {
        int pessoa;
        const char* status;
        const char* extenso;
        const char* caixa;
        double valor;
    } linhas[] = {
        {2, "F", "Dinheiro", "Venda de Produtos", 10},
        {2, "F", "DINHEIRO ", "venda de produtos", 5},
        {2, "F", "Dinheiro", "RECEBIMENTO DE CONTAS", 99},
        {2, "F", "Cartão", "recebimento de contas  ", 77},
        {2, "F", "vend prazo", "Venda de Produtos", 15},
        {43, "B", "Cartão", "VENDA DE PRODUTOS ", 70},
    };
    for (const auto& l : linhas)
        modulo().executar(QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, dsStatus, cdPessoa_1, dtData, "
                                         "vlValor, dsDeb_Cred, dsExtenso, dsCaixa, cdTurno, cd_Caixa) values "
                                         "('000129', :p, :s, 5, :dia, :v, 'C', :e, :c, 1, 1)"),
                          {{"p", l.pessoa},
                           {"s", QString::fromLatin1(l.status)},
                           {"dia", dia},
                           {"v", l.valor},
                           {"e", QString::fromUtf8(l.extenso)},
                           {"c", QString::fromLatin1(l.caixa)}});
    modulo().executar(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, nrParcelas, "
                                     "vlValor, dtVencimento, vlAcrescimo, vlDesconto) values "
                                     "('000129', 2, 'F', '000129-1/1', 1, 15, :venc, 0, 0)"),
                      {{"venc", QDateTime(QDate(2026, 4, 9), QTime(0, 0))}});

    const QStringList texto = linhasReimpressaoPedido(lerPedidoReimpressao(modulo().conexao(), QStringLiteral("000129")),
                                                      empresaDeTeste(), HOJE);
    const qsizetype forma = texto.indexOf(QStringLiteral("Forma de Pagamento: "));
    ASSERT_GE(forma, 0);
    EXPECT_EQ(texto.mid(forma + 1).join(QStringLiteral(" / ")).toStdString(),
              "Cartao: 70,00 / A vista: 15,00 / Vend Prazo: 15,00 / "
              "  Parcela 1: R$ 15,00 Venc: 09/04/2026 / OBS: SEM VALOR FISCAL/SIMPLES CONFERENCIA");

    TfrmRelPedidos r(modulo().conexao());
    ASSERT_TRUE(prepararRelatorioReimpressao(r, modulo().conexao(), QStringLiteral("000129"), 2, {}, HOJE));
    const struct {
        const char* caixa;
        const char* texto;
    } esperados[] = {{"QrlCartao", "70,00"}, {"QrlDinheiro", "15,00"}, {"qrlCredito", "0,00"}};
    for (const auto& e : esperados)
        EXPECT_EQ(r.controle(QString::fromLatin1(e.caixa)).texto.toStdString(), e.texto) << e.caixa;
}

INSTANCIAR_EM_CADA_BANCO(ReimpressaoPedidoBanco);

}  // namespace

} // namespace arquivo_ReimpressaoPedidoTest
