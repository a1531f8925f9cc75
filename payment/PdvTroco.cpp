/*
 * Splits an amount of change into notes and coins. The constructor fills a list of denominations
 * kept from the largest to the smallest, and SetTroco walks it once, taking as many of each as
 * fit. That order is what the split relies on. The result stays as it was until SetTroco is called
 * again, even if a denomination is added meanwhile.
 */
#include "payment/PdvTroco.h"

#include "platform/Excecao.h"

namespace {

QString semBrancosADireita(const QString& texto) {
    int fim = static_cast<int>(texto.size());
    while (fim > 0 && texto.at(fim - 1).isSpace()) --fim;
    return texto.left(fim);
}

[[noreturn]] void foraDosLimites(int indice) {
    throw Excecao(QStringLiteral("Índice da lista fora dos limites (%1)").arg(indice));
}

}  // namespace

// --- lists -------------------------------------------------------------------------

TDinheiro* TDinheiroList::GetObject(int Index) const {
    if (Index < 0 || Index >= Count()) foraDosLimites(Index);
    return itens_[static_cast<std::size_t>(Index)].get();
}

void TDinheiroList::Insert(int Index, std::unique_ptr<TDinheiro> Obj) {
    // An index equal to the count is allowed and appends, which InserirDinheiro uses for a value
    // smaller than all others.
    if (Index < 0 || Index > Count()) foraDosLimites(Index);
    itens_.insert(itens_.begin() + Index, std::move(Obj));
}

QString TTroco::DescricaoCompleta() const {
    return QString::number(Quantidade) + QStringLiteral(" ") + Tipo + QStringLiteral(" de ") + Descricao;
}

int TTrocoList::Add(std::unique_ptr<TTroco> Obj) {
    itens_.push_back(std::move(Obj));
    return Count() - 1;
}

TTroco* TTrocoList::GetObject(int Index) const {
    if (Index < 0 || Index >= Count()) foraDosLimites(Index);
    return itens_[static_cast<std::size_t>(Index)].get();
}

// --- the component -----------------------------------------------------------------

TPdvTroco::TPdvTroco(QObject* AOwner)
    : QObject(AOwner), fsStrCedula(QStringLiteral("Cédula")), fsStrMoeda(QStringLiteral("Moeda")) {
    // Turns whole cents into raw Currency units with integer arithmetic, so no binary fraction can
    // creep into a denomination.
    const auto centavos = [](std::int64_t c) { return Currency::deBruto(c * (Currency::ESCALA / 100)); };
    InserirDinheiro(QStringLiteral("Duzentos Reais"), centavos(20000));
    InserirDinheiro(QStringLiteral("Cem Reais"), centavos(10000));
    InserirDinheiro(QStringLiteral("Cinquenta Reais"), centavos(5000));
    InserirDinheiro(QStringLiteral("Vinte Reais"), centavos(2000));
    InserirDinheiro(QStringLiteral("Dez Reais"), centavos(1000));
    InserirDinheiro(QStringLiteral("Cinco Reais"), centavos(500));
    InserirDinheiro(QStringLiteral("Dois Reais"), centavos(200));
    InserirDinheiro(QStringLiteral("Um Real"), centavos(100));
    InserirDinheiro(QStringLiteral("Cinquenta Centavos"), centavos(50));
    InserirDinheiro(QStringLiteral("Vinte e Cinco Centavos"), centavos(25));
    InserirDinheiro(QStringLiteral("Dez Centavos"), centavos(10));
    InserirDinheiro(QStringLiteral("Cinco Centavos"), centavos(5));
    InserirDinheiro(QStringLiteral("Um Centavo"), centavos(1));
}

void TPdvTroco::SetTroco(Currency valor) {
    // With the built-in denominations, 47,30 gives two of 20,00 and one each of 5,00, 2,00, 0,25
    // and 0,05. The old pieces are cleared before the test, so zero or negative change leaves an
    // empty list.
    fsValorTroco = valor.arredondada(2);
    fsTrocoList.Clear();
    if (!(fsValorTroco > Currency())) return;

    const Currency um = Currency::deBruto(Currency::ESCALA);
    Currency resto = fsValorTroco;
    for (int i = 0; i < fsDinheiroList.Count(); ++i) {
        const TDinheiro* dinheiro = fsDinheiroList.GetObject(i);
        // Spares the division when not even one piece fits; this also passes over the remaining
        // denominations once the rest is zero.
        if (resto < dinheiro->Valor) continue;
        // The exact quotient cut to its whole part: as many pieces as fit.
        const std::int64_t quantidade = resto.bruto() / dinheiro->Valor.bruto();
        if (quantidade == 0) continue;

        auto troco = std::make_unique<TTroco>();
        troco->Descricao = semBrancosADireita(dinheiro->Descricao);
        // Only values above one real are notes, so the denomination of exactly 1,00 is named a
        // coin.
        troco->Tipo = dinheiro->Valor > um ? fsStrCedula : fsStrMoeda;
        if (quantidade > 1) troco->Tipo += QStringLiteral("s");
        troco->Valor = dinheiro->Valor;
        troco->Quantidade = quantidade;
        fsTrocoList.Add(std::move(troco));

        // A denomination below the cent (one added by hand) leaves the rest
        // at the cent, as the change is.
        resto = (resto - dinheiro->Valor.vezes(quantidade)).arredondada(2);
    }
}

void TPdvTroco::InserirDinheiro(const QString& Descricao, Currency Valor) {
    // Raises on a blank description, on a value that is not positive and on a value already
    // present, before the list is changed.
    if (Descricao.trimmed().isEmpty() || !(Valor > Currency()))
        throw Excecao(QStringLiteral("Descrição vazia ou Valor inferior a Zero."));
    if (AchaDinheiroValor(Valor)) throw Excecao(QStringLiteral("Valor já adicionado"));

    auto dinheiro = std::make_unique<TDinheiro>();
    dinheiro->Descricao = semBrancosADireita(Descricao);
    dinheiro->Valor = Valor;
    int posicao = fsDinheiroList.Count();
    // Inserts before the first smaller value, or at the end when there is none: 3,00 lands between
    // Cinco Reais and Dois Reais. Equal values cannot occur, as they were refused above.
    for (int i = 0; i < fsDinheiroList.Count(); ++i) {
        if (fsDinheiroList.GetObject(i)->Valor < Valor) {
            posicao = i;
            break;
        }
    }
    fsDinheiroList.Insert(posicao, std::move(dinheiro));
}

// The pointer returned still belongs to the list; null means that no denomination has exactly this
// value.
TDinheiro* TPdvTroco::AchaDinheiroValor(Currency Valor) const {
    for (int i = 0; i < fsDinheiroList.Count(); ++i)
        if (fsDinheiroList.GetObject(i)->Valor == Valor) return fsDinheiroList.GetObject(i);
    return nullptr;
}
