#pragma once
#include <QString>

// A launch turned into a note names the note in Lancto.dsLancamento_1. NULL,
// which this program writes, and an empty or blank text, which another
// program leaves when it unlinks the launch from its note, both say "not
// turned": RTRIM is taken to '' on every engine (PostgreSQL keeps a
// VARCHAR's blanks, so '   ' = '' is false there). Every reader that tells
// an order or a coupon turned into a note from one not turned takes these
// conditions: the order list, the order import, the NF-e recipient's order
// list and coupon check, the payment means summary, the order cancellation.
// `tabela` is the alias of Lancto in the query ("L" gives L.dsLancamento_1);
// empty when the column goes unqualified.
namespace lancamento {

// Not turned into a note: NULL, empty or blank link (in parentheses).
QString semNota(const QString& tabela = {});

// Turned into a note: a link with something besides blanks.
QString naNota(const QString& tabela = {});

} // namespace lancamento
