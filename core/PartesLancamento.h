#pragma once
#include <QString>

// A launch's money columns (Lancto.vlValor, vlAcrescimo, vlDesconto) as every
// query adds them: a part left NULL (by another program or an old row) counts
// as zero, as an instalment's part does (core/PartesParcela.h), so a launch
// never shows 0,00 nor drops out of a total it is counted in because of it.
// `tabela` is the alias of Lancto in the query ("L" gives L.vlValor); empty
// when its columns go unqualified.
namespace lancamento {

// The launch's total: value + surcharge - discount.
QString valorComAcrescimoEDesconto(const QString& tabela = {});

// A launch (Lancto) or an item (IteLcto) is cancelled when its dsCancelado
// says 'S', compared as the shop's database compares flags (any case,
// trailing blanks ignored: core/ComparacaoCodigos.h); NULL, which this
// program writes, the 'N' another program may write, or anything else is a
// live row. The condition of a live row, for `tabela` the alias of Lancto or
// IteLcto in the query (empty when the column goes unqualified): every reader
// that tells a live sale or item from a cancelled one takes it.
QString linhaNaoCancelada(const QString& tabela = {});

// A customer's credit: a launch (Lancto), or one of its instalments
// (Parcela), whose dsStatus says 'Y', compared as the shop's database
// compares flags (any case, trailing blanks ignored): another program may
// write 'y' or 'Y '. `tabela` is the alias of the table in the query (empty
// when the column goes unqualified). Every reader or writer that tells a
// credit from a sale or an instalment owed takes one of these two.
QString creditoDoCliente(const QString& tabela = {});
QString naoCreditoDoCliente(const QString& tabela = {});

// A card company's receivable (core/RecebivelCartao): the rows of Lancto,
// Parcela and Caixa a card sale writes under the card company, whose dsStatus
// says 'B', compared as flags are (another program may write 'b' or 'B ').
// Every reader or writer that tells a receivable from the sale's own rows
// takes one of these two.
QString recebivelDeCartao(const QString& tabela = {});
QString naoRecebivelDeCartao(const QString& tabela = {});

// An instalment the customer owes, by its launch (`tabela` the alias of
// Lancto in the query): a live launch (linhaNaoCancelada), not a customer
// credit (status "Y", compared as flags are: another program may write 'y'),
// not of an agreement (cdConvenio), of a launch type whose status is "C"
// (TpLancto.dsStatus, compared as flags are). The
// settlement, its list of customers and the interest list all take it, so
// no instalment gets a surcharge the settlement does not charge.
QString devidaPeloCliente(const QString& tabela);

} // namespace lancamento
