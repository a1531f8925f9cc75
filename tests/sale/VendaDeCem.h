// A sale of 100,00 (one good, item 101) to customer 5, seller 7, on till 3,
// shift 2, operator 17, ready for the real store (TGravacaoVenda); each test
// pays it its own way through the helpers below and sets what else it needs.
#pragma once

#include "core/NotaEletronica.h"
#include "payment/ClassesPagamento.h"
#include "sale/store/GravacaoVenda.h"

#include <QDate>

#include <initializer_list>
#include <memory>

struct VendaDeCem {
    explicit VendaDeCem(db::Conexao& c) : pagamento(&c) {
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
    VendaDeCem(const VendaDeCem&) = delete;
    VendaDeCem& operator=(const VendaDeCem&) = delete;

    void dinheiro(double valor, double recebido) {
        pagamento.addPagamentoEmDinheiro(Currency::deDouble(valor), Currency::deDouble(recebido));
    }

    // A cheque good for `dias` days from today.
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

    // A card of the company `codigo` ("10" credit, "20" debit ...), one
    // receivable per value, 30 days apart, the fee `desconto` each.
    void cartao(int codigo, const char* tipo, std::initializer_list<double> parcelas, double desconto = 0) {
        auto c = std::make_unique<TCartao>();
        c->codigo = codigo;
        c->tipoTransacao = QLatin1String(tipo);
        c->numeroParcelas = static_cast<int>(parcelas.size());
        int k = 0;
        for (double valor : parcelas) {
            auto p = std::make_unique<TParcela>();
            p->valor = Currency::deDouble(valor);
            p->desconto = Currency::deDouble(desconto);
            p->dataVencimento = QDate::currentDate().addDays(30 * ++k);
            c->valor += p->valor;
            c->parcelas.Add(std::move(p));
        }
        pagamento.cartao->valor += c->valor;
        pagamento.cartao->cartoes.Add(std::move(c));
    }

    // Crediário instalments 30 days apart (collection type 4).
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
