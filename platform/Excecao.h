#pragma once
#include <QString>
#include <stdexcept>

// A failure carrying the message the operator reads (Portuguese). Handlers
// catch it and show "Motivo: " followed by mensagem().
class Excecao : public std::runtime_error {
public:
    explicit Excecao(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString()), mensagem_(mensagem) {}
    const QString& mensagem() const noexcept { return mensagem_; }

private:
    QString mensagem_;
};

// The message of any exception, for "Motivo: " texts.
inline QString mensagemDe(const std::exception& e) {
    if (auto* x = dynamic_cast<const Excecao*>(&e)) return x->mensagem();
    return QString::fromUtf8(e.what());
}
