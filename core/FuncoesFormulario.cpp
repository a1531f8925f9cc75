/*
 * Clears, checks and frees form widgets by walking a container's direct children and choosing the
 * action by each child's Qt class. marcarObrigatorio stores the required mark as a dynamic
 * property on the widget itself, and both checks read it back through eObrigatorio, so a field
 * nobody marked is skipped. The plain check stops at the first gap and moves the focus there; the
 * invoice check keeps colouring fields and warns once at the end.
 */
#include "core/FuncoesFormulario.h"

#include "core/TeclaEnter.h"
#include "platform/ui/Mensagem.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

namespace {

// A null container gives an empty list, so clearing then does nothing and both checks answer true.
// Fields inside a nested panel are not reached.
QList<QWidget*> filhosDiretos(QWidget* container) {
    if (!container) return {};
    return container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
}

bool eMascarada(const QLineEdit* e) { return !e->inputMask().isEmpty(); }

// The text of a memo, whichever kind it is; false when the widget is no memo.
bool textoDoMemo(QWidget* w, QString& texto) {
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        texto = m->toPlainText();
        return true;
    }
    if (auto* m = qobject_cast<QTextEdit*>(w)) {
        texto = m->toPlainText();
        return true;
    }
    return false;
}

void pintarFundo(QWidget* w, const QColor& cor) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, cor);
    w->setPalette(p);
}

// Asks the application for the palette of the widget's class, not the widget's own, so a red set
// earlier by pintarFundo is not read back as the normal colour.
QColor corDaJanela(QWidget* w) { return QApplication::palette(w).color(QPalette::Active, QPalette::Base); }

// Unchecks even the checked button of an exclusive group.
void desmarcar(QAbstractButton* b) {
    const bool exclusivo = b->autoExclusive();
    // Qt ignores setChecked(false) on the checked button of an auto-exclusive group, so the flag
    // is lifted for the call and then restored.
    b->setAutoExclusive(false);
    b->setChecked(false);
    b->setAutoExclusive(exclusivo);
}

} // namespace

void marcarObrigatorio(QWidget* widget, bool obrigatorio) {
    if (widget) widget->setProperty(PROPRIEDADE_OBRIGATORIO, obrigatorio);
}

bool eObrigatorio(const QWidget* widget) {
    return widget && widget->property(PROPRIEDADE_OBRIGATORIO).toBool();
}

void limparCamposDaAba(QWidget* aba) {
    for (QWidget* w : filhosDiretos(aba)) {
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->clear();
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
            m->clear();
        } else if (auto* m = qobject_cast<QTextEdit*>(w)) {
            m->clear();
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            c->setCurrentIndex(-1);
        } else if (auto* l = qobject_cast<QListWidget*>(w)) {
            // Current row and selection are separate in Qt; verificarCamposObrigatorios reads the
            // current row, so clearing the selection alone would leave the list counted as filled.
            l->setCurrentRow(-1);
            l->clearSelection();
        } else if (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w)) {
            desmarcar(static_cast<QAbstractButton*>(w));
        } else if (auto* imagem = qobject_cast<QLabel*>(w)) {
            // Captions are labels too: without the picture test their text would be wiped.
            if (!imagem->pixmap().isNull()) imagem->clear();
        }
    }
}

bool verificarCamposObrigatorios(QWidget* container) {
    for (QWidget* w : filhosDiretos(container)) {
        if (!eObrigatorio(w)) continue;
        // Stays false for kinds not tested below, so a required check box never blocks.
        bool vazio = false;
        QString texto;
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            vazio = e->text().isEmpty();
        } else if (textoDoMemo(w, texto)) {
            vazio = texto.isEmpty();
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            vazio = c->currentText().isEmpty();
        } else if (auto* l = qobject_cast<QListWidget*>(w)) {
            vazio = l->currentRow() < 0;
        }
        if (vazio) {
            ui::aviso(QStringLiteral("Você não preencheu os campos obrigatórios!"));
            w->setFocus();
            return false;
        }
    }
    return true;
}

bool verificarCamposObrigatoriosNota(QWidget* painel) {
    NaoProcessaMsg();
    bool lacuna = false;
    const QColor vermelho = corCampoObrigatorioVazio();
    for (QWidget* w : filhosDiretos(painel)) {
        if (!eObrigatorio(w)) continue;
        QString texto;
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // A masked edit keeps its literals: the empty date mask holds "//" only.
            const bool vazio = eMascarada(e) ? (e->text().isEmpty() || e->text() == u"//")
                                             : e->text().trimmed().isEmpty();
            // Filled fields are repainted too, which removes the red left by an earlier failed
            // check.
            pintarFundo(e, vazio ? vermelho : corDaJanela(e));
            lacuna = lacuna || vazio;
        } else if (textoDoMemo(w, texto)) {
            if (texto.isEmpty()) {
                lacuna = true;
                // Fields created after this one are neither checked nor repainted in this pass;
                // lacuna still brings the warning.
                break;
            }
            pintarFundo(w, corDaJanela(w));
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            if (c->currentText().isEmpty()) {
                pintarFundo(c, vermelho);
                lacuna = true;
                break;
            }
            pintarFundo(c, corDaJanela(c));
        } else if (auto* l = qobject_cast<QListWidget*>(w)) {
            if (l->currentRow() < 0) {
                lacuna = true;
                break;
            }
            pintarFundo(l, corDaJanela(l));
        }
    }
    if (lacuna)
        ui::aviso(QStringLiteral("Você não preencheu os campos obrigatórios!\r"
                                 "Regularize as informações no cadastro antes de emitir a nota."));
    ProcessaMsg();
    return !lacuna;
}

void liberarFormulario(QWidget* formulario) {
    if (!formulario) return;
    if (formulario->isVisible()) {
        formulario->hide();
        formulario->deleteLater();
    } else {
        // A hidden form is gone on return, and the caller's pointer is not reset here, so the
        // caller must drop it.
        delete formulario;
    }
}
