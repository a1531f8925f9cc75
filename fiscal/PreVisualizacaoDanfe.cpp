/*
 * Holds the preview in use behind one pointer: callers get the installed implementation, or a
 * built-in object that just shows a notice, so they need no null check, and installing hands back
 * the previous one for later restoring.
 */
#include "fiscal/PreVisualizacaoDanfe.h"

#include "platform/ui/Mensagem.h"

namespace {

class PreviaIndisponivel : public IPreVisualizacaoDanfe {
public:
    void preVisualizar(int, const QString&) override {
        ui::mostrar({QStringLiteral("Rotina não disponível nesta versão."), QStringLiteral("Aviso"),
                     ui::Icone::Informacao, ui::Botoes::Ok, ui::Resposta::Ok});
    }
};

PreviaIndisponivel indisponivel;
IPreVisualizacaoDanfe* instalada = nullptr;

}  // namespace

IPreVisualizacaoDanfe& preVisualizacaoDanfe() { return instalada ? *instalada : indisponivel; }

IPreVisualizacaoDanfe* definirPreVisualizacaoDanfe(IPreVisualizacaoDanfe* previa) {
    IPreVisualizacaoDanfe* anterior = instalada;
    instalada = previa;
    return anterior;
}
