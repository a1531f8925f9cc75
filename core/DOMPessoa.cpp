#include "core/DOMPessoa.h"

#include "core/NEGTelefone.h"

TPessoa::TPessoa() : FpessoaFisicaJuridica(std::make_unique<TPessoaFisicaJuridica>()) {}

TPessoa::~TPessoa() = default;

QList<TTelefone>& TPessoa::telefones() {
    if (!Ftelefones) Ftelefones = TNegTelefone::GetTelefones(Fcodigo);
    return *Ftelefones;
}

void TPessoa::setCPF_CNPJ(const QString& v) {
    // Blanks and control characters at both ends go, as the platform's trim does.
    qsizetype inicio = 0;
    qsizetype fim = v.size();
    while (inicio < fim && v.at(inicio).unicode() <= 32) ++inicio;
    while (fim > inicio && v.at(fim - 1).unicode() <= 32) --fim;
    FCPF_CNPJ = v.mid(inicio, fim - inicio);
}
