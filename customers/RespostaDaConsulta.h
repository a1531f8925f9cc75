#pragma once
// The answer of an enquiry shown on screen, or nothing of the one before.
//
// Every enquiry grid of the customer screens (the customer list, the credit
// enquiry's list and cheques, the interest screen's instalments, the person
// search) takes its rows through this rule: the query is read first; when
// the server fails it (out of reach, a table refused), `esvaziar` empties
// what the screen showed of the query before — the grid and the figures
// drawn from it — and only then is the operator told why. No row or total of
// another customer, option or document stays under the choice now made, to
// be read as its answer. Nothing is thrown on: the callers are handlers of
// Qt's event loop.

#include "platform/Excecao.h"
#include "platform/ui/Mensagem.h"

#include <exception>
#include <optional>
#include <utility>

template <class Consulta, class Esvaziar>
auto respostaOuTelaVazia(Consulta&& consultar, Esvaziar&& esvaziar) -> std::optional<decltype(consultar())> {
    try {
        return consultar();
    } catch (const std::exception& e) {
        std::forward<Esvaziar>(esvaziar)();
        ui::erro(mensagemDe(e));
        return std::nullopt;
    }
}
