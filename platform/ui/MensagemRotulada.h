#pragma once
// A message box whose buttons carry texts and hints of their own in place of
// the standard ones (a choice between two methods, for instance). Scripted
// like every other box (platform/ui/Mensagem.h): a script records the message
// and answers it.

#include "platform/ui/Mensagem.h"

#include <vector>

namespace ui {

struct RotuloBotao {
    Resposta resposta;
    QString texto;
    QString dica;
};

// The box of `m` with the buttons of `m.botoes` relabelled; closing it
// without a button answers Cancelar.
Resposta mostrarRotulada(const Mensagem& m, const std::vector<RotuloBotao>& rotulos, QWidget* pai = nullptr);

} // namespace ui
