#pragma once
// The reprint of a stored order ("Reimpressão de pedido"): the search by
// launch number, the data of the 40-column copy with its text, and the A4
// order report filled for a reprint. No window: the form lives in
// sale/nfe/FrmReimpNFContinuo.h.

#include "platform/money/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Conexao;
}
class TfrmRelPedidos;
class TImpressaoComprovantes;

// --- the search --------------------------------------------------------------------------

// The first row of the order found: a launch of status "F", not cancelled,
// with items, a customer and the customer's address.
struct TPedidoAchadoReimpressao {
    bool encontrado = false;
    Currency valor;
    Currency desconto;
    int cdPessoa = 0;
    QString destinatario;   // the individual's name or the company's corporate name
    QDate emissao;
};
// The search takes the number as typed: "2" is the launch "000002" (the
// till stores its numbers with six digits, leading zeros).
TPedidoAchadoReimpressao buscarPedidoReimpressao(db::Conexao& conexao, const QString& numeroLancamento);
// The launch number a typed number stands for: digits alone, fewer than six,
// get the leading zeros; anything else is kept as typed.
QString numeroDoPedidoDigitado(const QString& digitado);

// --- the 40-column copy ------------------------------------------------------------------

// The prices as the columns keep them (four decimals); each line's value is
// decimal::valorDaLinha of its quantity and price, and the copy's totals are
// the sums of the lines it prints.
struct TItemReimpressao {
    QString codigo;
    QString descricao;
    double quantidade = 0;
    Currency unitarioBruto;
    Currency unitario;
};
struct TPagamentoReimpressao {
    QString extenso;   // Caixa.dsExtenso
    Currency valor;
};
struct TParcelaReimpressao {
    QString numero;
    Currency valor;
    QDate vencimento;
};
struct TPedidoReimpressao {
    QString numero;
    QDateTime dataHora;
    int cdPessoa = 0;
    QString nomeCliente, logradouro, numeroEndereco, bairro, cidade, uf, observacaoCliente;
    QString nomeVendedor;
    Currency entrega;   // the launch's freight: a pre-sale's delivery fee, at the cent (zero: none)
    // The launch's header: its value (the lines with the delivery, before its
    // own discount and surcharge) and its discount and surcharge.
    Currency valorLancamento, descontoLancamento, acrescimoLancamento;
    QList<TItemReimpressao> itens;
    QList<TPagamentoReimpressao> pagamentos;   // in the server's order
    QList<TParcelaReimpressao> parcelas;       // unpaid, read when a "Vend Prazo" row exists
};
// Reads the items, customer, seller, payments and unpaid instalments of the
// launch of customer `cdPessoa` (0: the customer of the first item row; the
// same number under another customer is another order and is left out) and
// of the status statusDoPedidoImpresso chooses (the customer's repair under
// the sale's number is another launch and is left out);
// names are empty when their query gives no row. Database errors go on to
// the caller.
TPedidoReimpressao lerPedidoReimpressao(db::Conexao& conexao, const QString& numeroLancamento, int cdPessoa = 0);

struct TEmpresaReimpressao {
    QString nome;              // Principal.vEmpresa
    QString endereco;          // Principal.enderecoEmitente
    bool descricaoLonga = false;   // the issuer whose descriptions go up to 60 characters
};
// The lines of the copy, one receipt line each. A gross subtotal of zero gives
// a discount percentage of 0,00. A delivery fee has its line and is in the
// total. A discount or surcharge of the whole sale, kept on the launch with
// its lines at their prices (its value their sum with the delivery), is in
// the discount line (a surcharge has its own line) and in the total, which is
// then the launch's; when the lines carry discounts (their prices below their
// gross ones) the launch's are not counted again.
QStringList linhasReimpressaoPedido(const TPedidoReimpressao& pedido, const TEmpresaReimpressao& empresa,
                                    const QDate& hoje);
// The text for the receipt-printer component: the receipt header in place of
// the first four lines, the reprint title, the rest of the lines, the feed
// and the partial cut.
QString textoComponenteReimpressao(const QStringList& linhas, const QString& cabecalho, const QDate& hoje);
// The text-file copy: the lines, five blank lines and ESC m.
QStringList linhasArquivoReimpressao(const QStringList& linhas);
// Prints the copy by the model: "ELGINI9" through the component (the port
// opened and closed again, also when printing fails), any other model through
// Texto.txt and the print command. Failures go on to the caller.
void imprimirCopiaReimpressao(TImpressaoComprovantes& impressao, const QStringList& linhas, const QDate& hoje);

// --- the A4 report -----------------------------------------------------------------------

struct TOpcoesRelReimpressao {
    bool semDescontoPercentual = false;   // profile GUSKRAM
    bool observacoesDeTroca = false;      // profile PLINGORVASKE: a full sheet with the exchange notes
    bool meiaFolha = false;               // the operator's answer to "Imprimir em meia folha?"
    int ordem = 0;                        // the configured item order of printed orders
};
// The instalments the order report lists, as stored: the unpaid ones of the
// launch of customer `cdPessoa` and status `status` (the sale's stored "F";
// the reprint's, statusDoPedidoImpresso) outside an agreement (a card's, whose
// launch names its card company, are the administrator's), by due date;
// `numero` is the document. The customer's repair or demonstration under the
// same number is another launch and not listed. The report the sale prints
// and the reprint's read them here. Database errors go on to the caller.
QList<TParcelaReimpressao> lerParcelasRelatorioPedido(db::Conexao& conexao, const QString& numeroLancamento,
                                                      int cdPessoa, const QString& status);
// Fills the report for the reprint of the launch: the page, the reprint stamp,
// the data, the title by status, the customer with phone and documents (the
// customer code bound, never written into the statement), the seller, the
// payments and up to six unpaid instalments. False when the launch has no
// items to print.
bool prepararRelatorioReimpressao(TfrmRelPedidos& relatorio, db::Conexao& conexao, const QString& numeroLancamento,
                                  int codigoCliente, const TOpcoesRelReimpressao& opcoes, const QDate& hoje);
