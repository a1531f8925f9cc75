#pragma once
// Exchange vouchers ("Cupom de Troca"): one per item of a stored sale marked
// for it, naming the launch, the item and the exchange period.

#include "devices/ImpressaoComprovantes.h"

#include <QStringList>

class TItemNF;
template <typename T> class TLista;

// The nine body lines of one voucher; `seteDias`: the issuer gives 7
// calendar days instead of 15 (PerfilInstalacao::trocaSeteDias).
QStringList corpoCupomTroca(const QString& lancamento, const TItemNF& item, bool seteDias);

// Prints the vouchers; nothing (no port opened) when no item is marked.
// Component exceptions and Texto.txt that cannot be erased or created leave
// at once (the port is closed first), naming the voucher that failed and
// those not tried; a failed write loses that voucher only: the others are
// printed, then ErroEscritaTexto names the lost ones (there is no reprint of
// a voucher) and why.
void impressaoCupomTroca(TImpressaoComprovantes& impressao, const QString& lancamento, const TLista<TItemNF>* itens,
                         bool seteDias);
