/*
 * Turns each event of the registration form into button flags and, for some, a new Status; the tab
 * methods build on one another, so their order of assignment matters.
 */
#include "customers/EstadoCadastro.h"

// Compares the set with each one-member set in turn, so an empty set and a mixed one such as
// {Novo, Alterar} (bits 2 | 4 = 6) both give nullopt.
std::optional<Tstatus> TipoStatus::unico() const {
    for (Tstatus s : {Tstatus::Padrao, Tstatus::Novo, Tstatus::Alterar, Tstatus::Baixa})
        if (*this == TipoStatus{s}) return s;
    return std::nullopt;
}

void TEstadoCadastro::TrataBotoesPadrao(Tstatus s) {
    const bool navegando = s == Tstatus::Padrao;
    botoes.novo = botoes.alterar = botoes.excluir = navegando;
    botoes.primeiro = botoes.proximo = botoes.anterior = botoes.ultimo = navegando;
    botoes.salvar = botoes.cancelar = !navegando;
    botoes.imprimir = false;
}

void TEstadoCadastro::novo() {
    TrataBotoesPadrao(Tstatus::Novo);
    Status = {Tstatus::Novo};
}

void TEstadoCadastro::alterar() {
    TrataBotoesPadrao(Tstatus::Alterar);
    Status = {Tstatus::Alterar};
}

void TEstadoCadastro::cancelar() {
    TrataBotoesPadrao(Tstatus::Padrao);
    Status = {Tstatus::Padrao};
}

void TEstadoCadastro::salvarOuExcluir() { entrouNosDados(); }

void TEstadoCadastro::mudouParaLista() { Status = {Tstatus::Padrao}; }

void TEstadoCadastro::mudouParaOutraAba() {
    if (Status.vazio()) {
        TrataBotoesPadrao(Tstatus::Padrao);
        return;
    }
    // With two or more members unico() is empty and the buttons stay as they were.
    if (const auto s = Status.unico()) TrataBotoesPadrao(*s);
}

// The four navigation flags are left as the previous tab set them.
void TEstadoCadastro::entrouNaLista() {
    botoes.alterar = botoes.excluir = botoes.imprimir = botoes.novo = botoes.salvar = botoes.cancelar = false;
}

void TEstadoCadastro::entrouNosDados() { botoes.imprimir = false; }

void TEstadoCadastro::entrouNoRelatorio(bool duranteTroca) {
    if (!duranteTroca) return;
    entrouNaLista();
    // Must follow entrouNaLista(), which switches imprimir off.
    botoes.imprimir = true;
    botoes.ultimo = botoes.primeiro = botoes.proximo = botoes.anterior = false;
    botoes.novo = botoes.salvar = botoes.cancelar = false;
}
