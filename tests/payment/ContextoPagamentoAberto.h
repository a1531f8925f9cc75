/*
 * Answers what the payment screen asks of the sale behind it with fixed values: permissions and
 * checks say yes, restrictions and origin flags say no, amounts and texts come back empty, and the
 * actions do nothing. Only the connection and the customer code vary. Both are plain public
 * fields, read at each call, so a derived context or a test can change them between two screens.
 */
#pragma once
// The sale screen as the payment screen sees it: a plain sale of one customer,
// every guard open, nothing asked. Tests set the connection and the customer.
#include "payment/FrmPagamento.h"

class ContextoPagamentoAberto : public IContextoPagamento {
public:
    // Not owned: conexao() hands the pointer out as it is, null until assigned, and the connection
    // must outlive the use of this context.
    db::Conexao* c = nullptr;
    int cliente = 0;
    db::Conexao* conexao() override { return c; }
    QString valorProdutoFidelizado() override { return {}; }
    Currency descontoDocumento() override { return {}; }
    Currency descontoConvenioICMS() override { return {}; }
    Currency issRetido() override { return {}; }
    bool permitirFormaPagamentoPrevenda(int) override { return true; }
    bool possuiPermissao(const QString&, const QString&) override { return true; }
    void liberarTransferencia() override {}
    bool clientePodeComprarAPrazo() override { return true; }
    bool verificarFinanceiro(Currency) override { return true; }
    int codigoCliente() override { return cliente; }
    bool confirmaCartaoSoHabilitando() override { return false; }
    bool permiteDescontoSoDinheiro() override { return false; }
    bool temPremioFidelidadeDeValor() override { return false; }
    bool descontoSoNaPrevenda() override { return false; }
    bool origemPedidoOuPrevenda() override { return false; }
    bool origemPermiteDescontoPercentual() override { return false; }
    bool origemPermiteDescontoEmValor() override { return false; }
    Currency valorProdutosPodemTerDesconto() override { return {}; }
    Currency valorProdutosNaoPodemTerDesconto() override { return {}; }
    void aplicarPercentualDesconto(Currency, Currency) override {}
    void voltarPrecos(double) override {}
    TTotaisDescontoEmValor prepararDescontoEmValor() override { return {}; }
    Currency acessoriosDocumento() override { return {}; }
};
