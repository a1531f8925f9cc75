#include "payment/PdvTroco.h"

#include "platform/Excecao.h"

#include <cfenv>
#include <cmath>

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
    InserirDinheiro(QStringLiteral("Duzentos Reais"), 200);
    InserirDinheiro(QStringLiteral("Cem Reais"), 100);
    InserirDinheiro(QStringLiteral("Cinquenta Reais"), 50);
    InserirDinheiro(QStringLiteral("Vinte Reais"), 20);
    InserirDinheiro(QStringLiteral("Dez Reais"), 10);
    InserirDinheiro(QStringLiteral("Cinco Reais"), 5);
    InserirDinheiro(QStringLiteral("Dois Reais"), 2);
    InserirDinheiro(QStringLiteral("Um Real"), 1);
    InserirDinheiro(QStringLiteral("Cinquenta Centavos"), 0.50);
    InserirDinheiro(QStringLiteral("Vinte e Cinco Centavos"), 0.25);
    InserirDinheiro(QStringLiteral("Dez Centavos"), 0.10);
    InserirDinheiro(QStringLiteral("Cinco Centavos"), 0.05);
    InserirDinheiro(QStringLiteral("Um Centavo"), 0.01);
}

double TPdvTroco::arredondarTroco(double valor) {
    const int modo = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const long double inteiro = std::nearbyintl(static_cast<long double>(valor) * 100.0L);
    std::fesetround(modo);
    return static_cast<double>(inteiro * 0.01L);
}

void TPdvTroco::SetTroco(double valor) {
    fsValorTroco = arredondarTroco(valor);
    fsTrocoList.Clear();
    if (!(fsValorTroco > 0)) return;

    double resto = fsValorTroco;
    for (int i = 0; i < fsDinheiroList.Count(); ++i) {
        const TDinheiro* dinheiro = fsDinheiroList.GetObject(i);
        if (resto < dinheiro->Valor) continue;
        // The quotient is rounded to 9 decimals first, so 2.9999999999 counts as 3.
        const long double quociente = static_cast<long double>(resto) / dinheiro->Valor;
        const long double arredondado = std::roundl(quociente * 1e9L) / 1e9L;
        const int quantidade = static_cast<int>(std::truncl(arredondado));
        if (quantidade == 0) continue;

        auto troco = std::make_unique<TTroco>();
        troco->Descricao = semBrancosADireita(dinheiro->Descricao);
        troco->Tipo = dinheiro->Valor > 1 ? fsStrCedula : fsStrMoeda;
        if (quantidade > 1) troco->Tipo += QStringLiteral("s");
        troco->Valor = dinheiro->Valor;
        troco->Quantidade = quantidade;
        fsTrocoList.Add(std::move(troco));

        resto = arredondarTroco(resto - quantidade * dinheiro->Valor);
    }
}

void TPdvTroco::InserirDinheiro(const QString& Descricao, double Valor) {
    if (Descricao.trimmed().isEmpty() || !(Valor > 0))
        throw Excecao(QStringLiteral("Descrição vazia ou Valor inferior a Zero."));
    if (AchaDinheiroValor(Valor)) throw Excecao(QStringLiteral("Valor já adicionado"));

    auto dinheiro = std::make_unique<TDinheiro>();
    dinheiro->Descricao = semBrancosADireita(Descricao);
    dinheiro->Valor = Valor;
    int posicao = fsDinheiroList.Count();
    for (int i = 0; i < fsDinheiroList.Count(); ++i) {
        if (fsDinheiroList.GetObject(i)->Valor < Valor) {
            posicao = i;
            break;
        }
    }
    fsDinheiroList.Insert(posicao, std::move(dinheiro));
}

TDinheiro* TPdvTroco::AchaDinheiroValor(double Valor) const {
    for (int i = 0; i < fsDinheiroList.Count(); ++i)
        if (fsDinheiroList.GetObject(i)->Valor == Valor) return fsDinheiroList.GetObject(i);
    return nullptr;
}
