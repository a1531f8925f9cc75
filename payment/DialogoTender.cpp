#include "payment/DialogoTender.h"

#include "core/Funcoes.h"
#include "core/TeclaEnter.h"
#include "platform/Excecao.h"
#include "platform/money/TextoDecimal.h"
#include "platform/ui/Mensagem.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

TDialogoTender::TDialogoTender(QWidget* AOwner, bool escFecha) : QDialog(AOwner), escFecha_(escFecha) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

std::optional<Currency> TDialogoTender::lerValor(const QString& texto) {
    // On the typed digits, never through the double nearest to them: the
    // Brazilian marks first ("1.234" is a thousand and more), then a point as
    // the decimal mark ("12.5"), as the field reads it once left. Beyond what
    // the amount holds: refused, never wrapped.
    if (std::optional<Currency> lido = decimal::moedaDigitada(texto)) return lido;
    const std::optional<QString> quatro = decimal::arredondarTexto(texto.trimmed(), 4);
    return quatro ? Currency::deTexto(*quatro) : std::nullopt;
}

QString TDialogoTender::textoSemZeros(Currency valor) { return decimal::textoSemZeros(valor); }

std::optional<Currency> TDialogoTender::lerValorNoCentavo(const QString& texto) {
    const QString t = texto.trimmed();
    std::optional<QString> centavos;
    if (const std::optional<QString> semMarcas = decimal::semMarcasBrasileiras(t))
        centavos = decimal::arredondarTexto(*semMarcas, 2);
    // "12.5": the point as the decimal mark.
    if (!centavos) centavos = decimal::arredondarTexto(t, 2);
    if (!centavos) return std::nullopt;
    return Currency::deTexto(centavos->replace(QLatin1Char(','), QLatin1Char('.')));
}

QString TDialogoTender::duasCasas(const QString& texto) {
    // Rounded on the typed digits (2,675 is 2,68 and -0,145 is -0,15),
    // never on the double nearest to them.
    if (texto.trimmed().isEmpty()) return Currency().formatar(2);
    const std::optional<Currency> lido = lerValorNoCentavo(texto);
    // A typo ("25,0,0") is no amount and never 0,00: the text stays as typed
    // for the confirmation to refuse with the field's own "Valor inválido!".
    return lido ? lido->formatar(2) : texto;
}

void TDialogoTender::semEnterComoTab(const std::function<void()>& acao) {
    SemEnterComoTab sem;
    acao();
}

void TDialogoTender::caixa(const QString& texto, const QString& titulo, int icone) {
    semEnterComoTab([&] { ui::mostrar({texto, titulo, static_cast<ui::Icone>(icone), ui::Botoes::Ok, ui::Resposta::Ok}); });
}

void TDialogoTender::atencao(const QString& texto) {
    caixa(texto, QStringLiteral("Atenção"), static_cast<int>(ui::Icone::Aviso));
}

bool TDialogoTender::protegido(const std::function<void()>& acao, const QString& acaoDaFalha) {
    const QString antes = acaoDaFalha.isEmpty() ? QString() : acaoDaFalha + QLatin1Char(' ');
    try {
        acao();
        return true;
    } catch (const std::exception& e) {
        caixa(antes + QStringLiteral("Motivo: ") + mensagemDe(e), QStringLiteral("Erro"), static_cast<int>(ui::Icone::Erro));
    } catch (...) {
        caixa(antes + QStringLiteral("Motivo: erro desconhecido."), QStringLiteral("Erro"),
              static_cast<int>(ui::Icone::Erro));
    }
    return false;
}

void TDialogoTender::recusar(const QString& mensagem, QWidget* campo) {
    atencao(mensagem);
    if (!campo) return;
    campo->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(campo)) edit->selectAll();
}

void TDialogoTender::acompanhar(QWidget* campo, std::function<void()> aoSair) {
    if (aoSair) saidas_.insert(campo, std::move(aoSair));
    campo->removeEventFilter(this);
    campo->installEventFilter(this);
}

bool TDialogoTender::eventFilter(QObject* alvo, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
        // With the application's switch on, that switch sends the Tab.
        if (enter && tecla->modifiers() == Qt::NoModifier && !processaMsgAtivo()) {
            focusNextChild();
            return true;
        }
    } else if (evento->type() == QEvent::KeyRelease) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (escFecha_ && tecla->key() == Qt::Key_Escape && !tecla->isAutoRepeat()) {
            reject();
            return true;
        }
    } else if (evento->type() == QEvent::FocusOut) {
        // Only a move to another control of the dialog is leaving the field
        // (not a message box or another window taking the focus).
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(evento)->reason();
        const bool saiuDoCampo = motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason;
        const auto it = saidas_.constFind(alvo);
        if (saiuDoCampo && it != saidas_.constEnd()) {
            const std::function<void()> acao = it.value();
            protegido(acao);
        }
    }
    return QDialog::eventFilter(alvo, evento);
}

void TDialogoTender::keyPressEvent(QKeyEvent* evento) {
    // Esc acts on release (when at all); Enter never presses a button here.
    if (evento->key() == Qt::Key_Escape || evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) {
        evento->accept();
        return;
    }
    QDialog::keyPressEvent(evento);
}

void TDialogoTender::keyReleaseEvent(QKeyEvent* evento) {
    if (escFecha_ && evento->key() == Qt::Key_Escape && !evento->isAutoRepeat()) {
        reject();
        return;
    }
    QDialog::keyReleaseEvent(evento);
}
