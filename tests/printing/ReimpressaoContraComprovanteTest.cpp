// The order reprint against the first receipt of the same sale: the sale is
// stored by the real store (TGravacaoVenda) with each mix of tenders, the
// first 40-column receipt is composed from the payment the operator gave, and
// the copy is read back from the rows. Each tender's amount, the instalments
// and the TOTAL of the two must agree, on SQLite and on PostgreSQL.

#include <gtest/gtest.h>

#include "core/NotaEletronica.h"
#include "payment/ClassesPagamento.h"
#include "printing/ComprovanteVenda.h"
#include "printing/ReimpressaoPedido.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/printing/ComprovanteTeste.h"

#include <QDate>
#include <QMap>

#include <functional>

// Named: the test program is built in unity batches with other files' helpers.
namespace contra_comprovante {

Currency moeda(const QString& texto) { return Currency::deTexto(texto.trimmed()).value_or(Currency::deBruto(-1)); }

// The amount at the end of a receipt line ("Dinheiro  R$   150,00").
Currency valorNoFim(const QString& linha) { return moeda(linha.trimmed().section(QLatin1Char(' '), -1)); }

// One sale of 100,00 (one good) to customer 5, paid by each case its own way.
struct VendaDoCaso {
    explicit VendaDoCaso(db::Conexao& c) : pagamento(&c) {
        dest._CODIGO = QStringLiteral("5");
        dest._UF = QStringLiteral("SE");
        dest._codigoVendedor = QStringLiteral("7");
        auto i = TItemNF::Novo();
        i->_numeroItem = 1;
        i->_codigo = QStringLiteral("101");
        i->_descricao = QStringLiteral("Item 101");
        i->_quantidade = 1;
        i->_precoUnitario = Currency::deDouble(100);
        i->_precoOriginal = Currency::deDouble(100);
        i->_PrecoReal = Currency::deDouble(100);
        i->_precoTotal = Currency::deDouble(100);
        i->_CFOP = QStringLiteral("5102");
        i->_CST_ICMS = QStringLiteral("0102");
        i->_isProduto = true;
        i->_alterarEstoque = true;
        itens.Add(std::move(i));
        totais._vTotalProdutos = Currency::deDouble(100);
        totais._vTotalNF = Currency::deDouble(100);
        pagamento.valor = totais._vTotalNF;
        v.listaDeItensNF = &itens;
        v.dest = &dest;
        v.totaisNF = &totais;
        v.pagamento = &pagamento;
        v.dataServidor = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        v.codigoOperador = QStringLiteral("17");
        v.vTurno = QStringLiteral("2");
        v.numeroDoCaixaECF = QStringLiteral("3");
        v.textoBarraDeStatus = QStringLiteral("OPERADOR|CAIXA 3");
        v.vBaixaAutomatica_Credito = QStringLiteral("N");
    }

    void dinheiro(double valor, double recebido) {
        pagamento.addPagamentoEmDinheiro(Currency::deDouble(valor), Currency::deDouble(recebido));
    }

    void cheque(const char* numero, double valor, int dias) {
        auto ch = std::make_unique<TCheque>();
        ch->numeroBanco = QStringLiteral("001");
        ch->agencia = QStringLiteral("1234");
        ch->numeroConta = QStringLiteral("55");
        ch->numeroCheque = QLatin1String(numero);
        ch->nomeTitular = QStringLiteral("TITULAR");
        ch->CnpjTitular = QStringLiteral("11122233344");
        ch->valor = Currency::deDouble(valor);
        ch->data = QDate::currentDate().addDays(dias);
        pagamento.cheque->valor += ch->valor;
        pagamento.cheque->cheques.Add(std::move(ch));
    }

    // A card of the company `codigo`, "10" credit or "20" debit, one
    // receivable per value.
    void cartao(int codigo, const char* tipo, std::initializer_list<double> parcelas) {
        auto c = std::make_unique<TCartao>();
        c->codigo = codigo;
        c->tipoTransacao = QLatin1String(tipo);
        c->numeroParcelas = static_cast<int>(parcelas.size());
        int k = 0;
        for (double valor : parcelas) {
            auto p = std::make_unique<TParcela>();
            p->valor = Currency::deDouble(valor);
            p->dataVencimento = QDate::currentDate().addDays(30 * ++k);
            c->valor += p->valor;
            c->parcelas.Add(std::move(p));
        }
        pagamento.cartao->valor += c->valor;
        pagamento.cartao->cartoes.Add(std::move(c));
    }

    void crediario(std::initializer_list<double> parcelas) {
        int k = 0;
        for (double valor : parcelas) {
            auto p = std::make_unique<TParcela>();
            p->valor = Currency::deDouble(valor);
            p->dataVencimento = QDate::currentDate().addDays(30 * ++k);
            pagamento.crediario->valor += p->valor;
            pagamento.crediario->parcelas.Add(std::move(p));
        }
        pagamento.crediario->codigoTipoCobranca = 4;
    }

    // A deposit or PIX ("16", "17"), without a bank account.
    void transferencia(const char* tPag, double valor) {
        auto t = std::make_unique<TTransferencia>();
        t->tPag = QLatin1String(tPag);
        t->valor = Currency::deDouble(valor);
        t->_index = pagamento.transferencia->proximoIndice++;
        pagamento.transferencia->valor += t->valor;
        pagamento.transferencia->listaTransferencias.Add(std::move(t));
    }

    TLista<TItemNF> itens;
    TDestinatario2G dest;
    TImpostosNF totais;
    TPagamentoComposto pagamento;
    TVendaParaGravar v;
};

// What a receipt says the sale was paid with: per tender its amount, the
// instalments of the store credit ("value due-date"), and the TOTAL.
struct Pago {
    QMap<QString, Currency> formas;
    QStringList parcelas;
    Currency total;
};

std::string texto(const Pago& p) {
    QStringList r;
    for (auto i = p.formas.constBegin(); i != p.formas.constEnd(); ++i)
        if (!i.value().eZero()) r << i.key() + QLatin1Char(' ') + i.value().formatar(2);
    QStringList parcelas = p.parcelas;
    parcelas.sort();
    r << QStringLiteral("parcelas [") + parcelas.join(QStringLiteral(", ")) + QLatin1Char(']');
    r << QStringLiteral("TOTAL ") + p.total.formatar(2);
    return r.join(QStringLiteral(" / ")).toStdString();
}

// The first receipt's lines: the cash is what was received less the change.
Pago doComprovante(const QStringList& linhas) {
    Pago p;
    for (const QString& l : linhas) {
        const Currency v = valorNoFim(l);
        if (l.startsWith(QLatin1String("TOTAL "))) p.total = v;
        else if (l.startsWith(QLatin1String("Dinheiro "))) p.formas[QStringLiteral("dinheiro")] += v;
        else if (l.startsWith(QLatin1String("Troco "))) p.formas[QStringLiteral("dinheiro")] -= v;
        else if (l.startsWith(QLatin1String("Credito "))) p.formas[QStringLiteral("credito")] += v;
        else if (l.startsWith(QLatin1String("Cheque "))) p.formas[QStringLiteral("cheque")] += v;
        else if (l.startsWith(QLatin1String("Cartao "))) p.formas[QStringLiteral("cartao")] += v;
        else if (l.startsWith(QLatin1String("Transferencia "))) p.formas[QStringLiteral("transferencia")] += v;
        else if (l.startsWith(QLatin1String("A prazo "))) p.formas[QStringLiteral("crediario")] += v;
        else if (l.startsWith(QLatin1String("  Parcela ")))
            p.parcelas << l.section(QStringLiteral(": R$ "), 1).replace(QStringLiteral(" Venc:"), QString());
    }
    return p;
}

Pago daCopia(const QStringList& linhas) {
    Pago p;
    for (const QString& l : linhas) {
        const Currency v = valorNoFim(l);
        if (l.startsWith(QLatin1String("TOTAL "))) p.total = v;
        else if (l.startsWith(QLatin1String("A vista: "))) p.formas[QStringLiteral("dinheiro")] += v;
        else if (l.startsWith(QLatin1String("Credito: "))) p.formas[QStringLiteral("credito")] += v;
        else if (l.startsWith(QLatin1String("Ch a Vista: ")) || l.startsWith(QLatin1String("Ch a Prazo: ")))
            p.formas[QStringLiteral("cheque")] += v;
        else if (l.startsWith(QLatin1String("Cartao: "))) p.formas[QStringLiteral("cartao")] += v;
        else if (l.startsWith(QStringLiteral("Depóst Bancário: "))) p.formas[QStringLiteral("transferencia")] += v;
        else if (l.startsWith(QLatin1String("Vend Prazo: "))) p.formas[QStringLiteral("crediario")] += v;
        else if (l.startsWith(QLatin1String("  Parcela ")))
            p.parcelas << l.section(QStringLiteral(": R$ "), 1).replace(QStringLiteral(" Venc:"), QString());
    }
    return p;
}

class ReimpressaoContraComprovante : public TesteEmBanco, public ComprovanteBase {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        preparar();
    }

    void preparar() {
        db::Conexao& c = conexao();
        c.executar(QStringLiteral("update Sequencial set nrPedidos = 123"));
        c.executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, dsAtivo) values (5, 'CLIENTE', 'S')"));
        c.executar(QStringLiteral("insert into Produto (cdProduto, nmProduto, nrQtdReal) values (101, 'A', 10)"));
    }

    void novoBanco() {
        banco_ = std::make_unique<BancoDeTeste>(GetParam());
        preparar();
        roteiro.roteiro().mostradas.clear();
    }

    ui::RoteiroAtivo roteiro;
};

// Each mix of tenders the payment screen can give: the copy printed later
// tells the same amounts per tender, the same instalments and the same TOTAL
// as the receipt printed at the sale.
TEST_P(ReimpressaoContraComprovante, CadaMisturaDePagamentoDaACopiaOQueOComprovanteDisse) {
    const struct {
        const char* nome;
        std::function<void(VendaDoCaso&)> pagar;
    } casos[] = {
        {"dinheiro com troco", [](VendaDoCaso& v) { v.dinheiro(100, 150); }},
        {"cheque à vista e cheque a prazo", [](VendaDoCaso& v) {
             v.cheque("000777", 60, 0);
             v.cheque("000778", 40, 30);
         }},
        {"um cartão de crédito em três parcelas", [](VendaDoCaso& v) { v.cartao(40, "10", {33.34, 33.33, 33.33}); }},
        {"dois cartões", [](VendaDoCaso& v) {
             v.cartao(40, "10", {70});
             v.cartao(41, "20", {30});
         }},
        {"cinco cartões", [](VendaDoCaso& v) {
             v.cartao(40, "10", {20});
             for (int k = 0; k < 4; ++k) v.cartao(41 + k, "20", {20});
         }},
        {"crediário em três parcelas", [](VendaDoCaso& v) { v.crediario({33.34, 33.33, 33.33}); }},
        {"crediário e dinheiro", [](VendaDoCaso& v) {
             v.dinheiro(40, 50);
             v.crediario({30, 30});
         }},
        {"crediário e dois cartões", [](VendaDoCaso& v) {
             v.crediario({25, 25});
             v.cartao(40, "10", {25});
             v.cartao(41, "20", {25});
         }},
        {"crédito do cliente", [](VendaDoCaso& v) { v.pagamento.addPagamentoEmCredito(Currency::deDouble(100)); }},
        {"depósito e PIX com dinheiro", [](VendaDoCaso& v) {
             v.transferencia("16", 30);
             v.transferencia("17", 20);
             v.dinheiro(50, 50);
         }},
        {"PIX e um cartão", [](VendaDoCaso& v) {
             v.transferencia("17", 40);
             v.cartao(40, "10", {60});
         }},
        {"misto: dinheiro, cheque a prazo, crediário e um cartão", [](VendaDoCaso& v) {
             v.dinheiro(10, 20);
             v.cheque("000900", 20, 15);
             v.crediario({20, 20});
             v.cartao(40, "10", {30});
         }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        novoBanco();
        VendaDoCaso venda(conexao());
        caso.pagar(venda);
        TGravacaoVenda g(conexao(), nullptr);
        ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v))
            << (roteiro.mostradas().empty() ? std::string() : roteiro.mostradas()[0].texto.toStdString());

        TVendaComprovante doCaixa;
        doCaixa.itens = &venda.itens;
        doCaixa.totais = &venda.totais;
        doCaixa.dest = &venda.dest;
        doCaixa.pagamento = &venda.pagamento;
        doCaixa.numeroDaNota = g.numeroDaNota;
        const QStringList comprovante = TComprovanteVenda(imp).montarLinhas(doCaixa);
        const QStringList copia = linhasReimpressaoPedido(lerPedidoReimpressao(conexao(), g.numeroDaNota, 5),
                                                          {QStringLiteral("MERCADO KELV"), QString(), false},
                                                          QDate::currentDate());
        const Pago noComprovante = doComprovante(comprovante);
        EXPECT_EQ(noComprovante.total, Currency::deDouble(100)) << comprovante.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(texto(daCopia(copia)), texto(noComprovante)) << copia.join(QLatin1Char('\n')).toStdString();
    }
}

INSTANCIAR_EM_CADA_BANCO(ReimpressaoContraComprovante);

}  // namespace contra_comprovante
