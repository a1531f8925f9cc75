#pragma once
#include <QString>
#include <functional>
#include <vector>

class QWidget;

// Every message box, Yes/No question and input query of the program goes
// through here, so tests can script the answers and read the texts.
namespace ui {

enum class Icone { Nenhum, Informacao, Aviso, Erro, Pergunta };
enum class Botoes { Ok, OkCancelar, SimNao, SimNaoCancelar };
enum class Resposta { Ok, Cancelar, Sim, Nao };

struct Mensagem {
    QString texto;   // as the program holds it; "\r" is a line break on screen
    QString titulo;
    Icone icone = Icone::Nenhum;
    Botoes botoes = Botoes::Ok;
    Resposta padrao = Resposta::Ok;
};

// Shows a modal box and returns the button pressed. Without `pai` the box
// belongs to the modal dialog in front, else to the active window; while a
// window that stays on top is open the box stays on top too.
Resposta mostrar(const Mensagem& m, QWidget* pai = nullptr);

inline Resposta aviso(const QString& texto, const QString& titulo = QStringLiteral("Atenção")) {
    return mostrar({texto, titulo, Icone::Aviso, Botoes::Ok, Resposta::Ok});
}
inline Resposta erro(const QString& texto, const QString& titulo = QStringLiteral("Erro")) {
    return mostrar({texto, titulo, Icone::Erro, Botoes::Ok, Resposta::Ok});
}
inline Resposta informacao(const QString& texto, const QString& titulo = QStringLiteral("Informação")) {
    return mostrar({texto, titulo, Icone::Informacao, Botoes::Ok, Resposta::Ok});
}
// Yes/No question; most of the program's questions default to No.
inline bool pergunta(const QString& texto, const QString& titulo = QStringLiteral("Confirmação"),
                     Resposta padrao = Resposta::Nao) {
    return mostrar({texto, titulo, Icone::Pergunta, Botoes::SimNao, padrao}) == Resposta::Sim;
}

// Input query: returns false when cancelled.
bool pedirTexto(const QString& titulo, const QString& rotulo, QString& valor, QWidget* pai = nullptr);

// Plain beep (the key filters' refusal).
void bip();

// Without a screen (checks run from scripts) boxes are written to the error
// output and answered with their default button.
void usarSaidaDeTexto(bool ativo);
// Whether boxes go to the error output now (no screen and no script).
bool saidaDeTextoAtiva();

// --- scripting for tests -------------------------------------------------
// While a script is installed no box is shown: each message is recorded and
// answered by the script (by default with its default button).
struct Roteiro {
    std::vector<Mensagem> mostradas;
    std::function<Resposta(const Mensagem&)> responder;
    std::function<bool(const QString& titulo, const QString& rotulo, QString& valor)> responderTexto;
    int bips = 0;
};
// Installs a script for the lifetime of the returned guard.
class RoteiroAtivo {
public:
    RoteiroAtivo();
    ~RoteiroAtivo();
    RoteiroAtivo(const RoteiroAtivo&) = delete;
    RoteiroAtivo& operator=(const RoteiroAtivo&) = delete;
    Roteiro& roteiro() { return roteiro_; }
    const std::vector<Mensagem>& mostradas() const { return roteiro_.mostradas; }

private:
    Roteiro roteiro_;
    Roteiro* anterior_;
};

} // namespace ui
