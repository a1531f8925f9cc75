#pragma once
// The change breakdown: turns a change amount into Brazilian notes and coins,
// largest first ("2 Cédulas de Vinte Reais", "1 Moeda de Um Real"). The
// payment screen holds one and lists its result when the operator asks for
// the detailed change. Amounts are exact decimals (Currency) throughout: the
// breakdown of a change always adds up to the change the screen shows. No
// database, no screen.

#include "platform/money/Currency.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

// One denomination.
class TDinheiro {
public:
    Currency Valor;
    QString Descricao;
};

// The denominations, owned, always sorted from the largest value down.
class TDinheiroList {
public:
    int Count() const { return static_cast<int>(itens_.size()); }
    // An index outside the list throws Excecao.
    TDinheiro* GetObject(int Index) const;
    TDinheiro* Objects(int Index) const { return GetObject(Index); }
    // Index may be Count() (append); beyond it throws Excecao.
    void Insert(int Index, std::unique_ptr<TDinheiro> Obj);
    void Clear() { itens_.clear(); }

private:
    std::vector<std::unique_ptr<TDinheiro>> itens_;
};

// One line of the breakdown.
class TTroco {
public:
    Currency Valor;         // the denomination's value
    qint64 Quantidade = 0;  // how many pieces
    QString Descricao;      // the denomination's name
    QString Tipo;           // the piece word: "Cédula(s)" or "Moeda(s)"
    // "3 Cédulas de Cem Reais".
    QString DescricaoCompleta() const;
};

// The lines of a breakdown, owned, in the order they were added.
class TTrocoList {
public:
    int Count() const { return static_cast<int>(itens_.size()); }
    // Appends and returns the new entry's index.
    int Add(std::unique_ptr<TTroco> Obj);
    // An index outside the list throws Excecao.
    TTroco* GetObject(int Index) const;
    TTroco* Objects(int Index) const { return GetObject(Index); }
    void Clear() { itens_.clear(); }

private:
    std::vector<std::unique_ptr<TTroco>> itens_;
};

class TPdvTroco : public QObject {
public:
    // Change 0, the words "Cédula" and "Moeda" and the 13 denominations from
    // 200 reais down to one centavo.
    explicit TPdvTroco(QObject* AOwner = nullptr);

    // The change of the last breakdown, at the cent.
    Currency Troco() const { return fsValorTroco; }
    // Stores the amount rounded to the cent (halves away from zero, as the
    // change label shows it) and rebuilds TrocoList; nothing for 0 or less.
    void SetTroco(Currency valor);

    const TTrocoList& TrocoList() const { return fsTrocoList; }
    const TDinheiroList& DinheiroList() const { return fsDinheiroList; }

    QString StrCedula() const { return fsStrCedula; }
    void SetStrCedula(const QString& texto) { fsStrCedula = texto; }
    QString StrMoeda() const { return fsStrMoeda; }
    void SetStrMoeda(const QString& texto) { fsStrMoeda = texto; }

    // Adds a denomination at its sorted place. A blank description or a value
    // not above 0 throws "Descrição vazia ou Valor inferior a Zero."; a value
    // already present throws "Valor já adicionado". The list is then unchanged.
    void InserirDinheiro(const QString& Descricao, Currency Valor);
    // The denomination of exactly that value, or nullptr.
    TDinheiro* AchaDinheiroValor(Currency Valor) const;

private:
    Currency fsValorTroco;
    TTrocoList fsTrocoList;
    TDinheiroList fsDinheiroList;
    QString fsStrCedula;
    QString fsStrMoeda;
};
