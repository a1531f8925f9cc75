#pragma once
// The state of a registration screen and the rule that enables its buttons:
// the part of the base registration form that needs no window, so the forms
// only mirror it on their buttons.

#include <initializer_list>
#include <optional>

// Browsing, a new record, the shown record being changed, and a fourth state
// that the screens treat like the two editing ones.
enum class Tstatus { Padrao, Novo, Alterar, Baixa };

// A set of Tstatus. It holds one member once any handler has run; before that
// it is empty.
class TipoStatus {
public:
    TipoStatus() = default;
    TipoStatus(std::initializer_list<Tstatus> membros) {
        for (Tstatus s : membros) bits_ |= bit(s);
    }
    bool vazio() const { return bits_ == 0; }
    bool contem(Tstatus s) const { return (bits_ & bit(s)) != 0; }
    // The only member, when there is exactly one.
    std::optional<Tstatus> unico() const;
    bool operator==(const TipoStatus& o) const { return bits_ == o.bits_; }
    // [Novo] or [Alterar]: a record is being typed.
    bool editando() const { return *this == TipoStatus{Tstatus::Novo} || *this == TipoStatus{Tstatus::Alterar}; }

private:
    static unsigned bit(Tstatus s) { return 1u << static_cast<unsigned>(s); }
    unsigned bits_ = 0;
};

// Which buttons of the panel are enabled ("Sai&r" is never touched).
struct BotoesCadastro {
    bool novo = true;
    bool salvar = true;
    bool alterar = true;
    bool excluir = true;
    bool primeiro = true;
    bool proximo = true;
    bool anterior = true;
    bool ultimo = true;
    bool imprimir = true;
    bool cancelar = true;
    bool operator==(const BotoesCadastro&) const = default;
};

// The screen's state with its buttons. Every event of the base form is one
// method; the form calls it and copies `botoes` onto its buttons.
class TEstadoCadastro {
public:
    TipoStatus Status;
    BotoesCadastro botoes;

    // Browsing: record and navigation buttons on, save and cancel off;
    // editing (Novo, Alterar, Baixa): the reverse. "&Imprimir" off in both.
    void TrataBotoesPadrao(Tstatus s);

    // "&Novo", "&Alterar", "&Cancelar".
    void novo();
    void alterar();
    void cancelar();
    // The base part of "&Salvar" and "&Excluir": only "&Imprimir" goes off;
    // the derived form saves or deletes and sets the state itself.
    void salvarOuExcluir();

    // After the page control changed to the list tab: [Padrao] (the buttons
    // are left to the tab's entry).
    void mudouParaLista();
    // After it changed to any other tab: the buttons of the current state
    // (an empty state counts as [Padrao]); the state is kept.
    void mudouParaOutraAba();

    // Focus entering a tab.
    void entrouNaLista();
    void entrouNosDados();
    // Only during a change of tab (the report tab not yet the active page).
    void entrouNoRelatorio(bool duranteTroca);
};
