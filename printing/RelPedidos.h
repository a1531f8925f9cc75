#pragma once
// The A4 (or half-sheet) report of an order, a repair, a demonstration or
// another outgoing document: the company, the customer, one line per item
// of the launch, the totals, the payments and the instalments.
//
// Callers create it for one printing, set the paper and the captions, open
// its data (the procedure QZT_Imp_Pedido_Prevenda) and print it.

#include "core/PartesLancamento.h"
#include "platform/db/Conexao.h"
#include "platform/money/Currency.h"
#include "platform/report/Relatorio.h"

#include <QString>

// --- rules -----------------------------------------------------------------------------

// The text of a detail number rewritten with `casas` decimals: read with the
// decimal comma, rounded with halves away from zero and written with exactly
// that many decimals. A text that is not a number (an empty field) stays empty.
QString aplicarCasasDecimais(const QString& texto, int casas);

// The summary's discount percentage, discount or surcharge, and total.
struct TTotaisRelPedido {
    QString descontoPorcento;   // QrlDescPorc
    QString acrescimoDesconto;  // QrlAcreDesc
    QString total;              // QrlTotalG
};
// A surcharge shows itself and adds to the total; a discount shows itself,
// takes from the total and gives the percentage (0,00 when vlValor is zero).
// Both set (another program's launch): what they come to together, a net
// discount or a net surcharge, so the total is the launch's. Every value is
// written "0.00".
TTotaisRelPedido calcularTotaisRelPedido(Currency vlValor, Currency vlDesconto, Currency vlAcrescimo);

// The report's title for the launch status ("F" Pedido, "I" Conserto ...);
// another status keeps "Pedido".
QString tituloRelPedidoPorStatus(const QString& status);

// Every printed copy of an order (the A4 report, the 40-column copy and the
// search before them) takes its launch and item rows by the rule of a live
// row (core/PartesLancamento.h).
using lancamento::linhaNaoCancelada;

// The customer's address on a printed order (the 40-column copy, the A4 of a
// sale and of a reprint). A person may have no address row (written by
// another program) or several: none gives every field empty, several give
// the main one (TDAOEndereco::ordemEnderecoPrincipal), the same the sale's
// recipient and the customer record take. The order is found and printed
// whatever the rows.
struct TEnderecoImpresso {
    QString logradouro, numero, complemento, bairro, cidade, uf, cep;
};
TEnderecoImpresso lerEnderecoImpresso(db::Conexao& conexao, int cdPessoa);
// The name a printed document gives a person, as an SQL expression over the
// person's row (alias `pessoa`) and its company row (alias `juridica`, left
// joined): a company's ("J" as the shop's database compares flags: any
// case, trailing blanks ignored) corporate name when it has one, otherwise
// the person's name.
QString nomeImpressoDaPessoa(const QString& pessoa, const QString& juridica);
// That name read for one person (trimmed); "" when there is no such person.
QString lerNomeImpresso(db::Conexao& conexao, int cdPessoa);
// The condition "the person `pessoa` is a company" of that rule, in SQL.
QString empresaPelaMarca(const QString& pessoa);
// The same kind rule read from the flag's text: a company with "J", any
// other person (no flag, "F", another program's mark) by its person row.
bool pessoaJuridica(const QString& existir);

// The customer's document on a printed order (the A4 of a sale and of a
// reprint): the CPF and identity of an individual, the CNPJ and state
// registration of a company (trimmed). The row of the person's kind comes
// first, by the printed name's rule; a person with only the other kind's row
// (another program's: a company flag over an individual's row) prints that
// one, as the duplicatas find the debtor. Empty without either row.
struct TDocumentoImpresso {
    QString documento;   // CPF or CNPJ
    QString registro;    // identity or state registration
};
TDocumentoImpresso lerDocumentoImpresso(db::Conexao& conexao, int cdPessoa);

// The customer's telephone on a printed order, by the same kind of rule: a
// filled number before an empty one, then the first by number; none gives "".
QString lerTelefoneImpresso(db::Conexao& conexao, int cdPessoa);

// The customer's note printed on the sale's receipt (Cliente.dsPreVenda):
// read from the customer's row alone, whatever address rows the person has;
// "" without one.
QString lerObservacaoImpressa(db::Conexao& conexao, int cdPessoa);

// The status of the order printed for number `numero` and person `cdPessoa`
// when the caller does not hold it (the reprint): of their live launches of
// an order's kind (F, H, I, J, R, L, M), the sale ("F") when there is one,
// otherwise the first by status, read as the shop's database compares codes
// (another program's 'i' is "I"). The key of a launch is number, person and
// status: the same customer may hold the number as a sale and as a repair.
// "" when there is none.
QString statusDoPedidoImpresso(db::Conexao& conexao, const QString& numero, int cdPessoa);

// The statement of the report's data: the procedure (first of its group) on
// SQL Server; elsewhere our query with the same columns. Parameters
// DSLANCAMENTO, CODIGO, FLAG, ORDEM (the procedure's), and STATUS on the
// others.
QString sqlImpPedidoPrevenda(db::Motor motor, int ordem);

// --- the report ------------------------------------------------------------------------

class TfrmRelPedidos {
public:
    // The form's creation: the company's name and address from Configuracao.
    explicit TfrmRelPedidos(db::Conexao& conexao);

    rel::Relatorio QrMdRel;

    // Decimals of the prices and quantities of the detail.
    int vCasasPreco = 2;
    int vCasasQtd = 2;

    // A label, memo or other control by name.
    rel::Controle& controle(const QString& nome) { return QrMdRel.controle(nome); }
    void legenda(const QString& nome, const QString& texto) { controle(nome).texto = texto; }
    void mostrar(const QString& nome, bool visivel) { controle(nome).visivel = visivel; }
    rel::Banda& banda(const QString& nome) { return QrMdRel.banda(nome); }
    // Paper height in mm (width 210).
    void definirAlturaPagina(double mm) { QrMdRel.papelMm.setHeight(mm); }

    // ADOSPRelDados: the items of the launch of number `lancamento`, person
    // `codigo` and status `status` (as the shop's database compares codes);
    // another launch of the same number and person under another status is
    // another document. False when it has none.
    bool abrirDados(const QString& lancamento, int codigo, const QString& status, int flag, int ordem);
    // The description column from dsServico.
    void descricaoDoServico();
    // Whether the first row has a service text.
    bool temServicoNaPrimeiraLinha() const;

    rel::Documento gerar() { return QrMdRel.gerar(); }

private:
    void montar();
    db::Conexao& conexao_;
};
