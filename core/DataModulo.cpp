#include "core/DataModulo.h"

#include "core/LogEventos.h"

TDModulo* DModulo = nullptr;

TDModulo::TDModulo(QObject* pai) : QObject(pai) {
    Conexao.definirTempoLimite(10);
    registrarReaberturasNoLog(Conexao);
    ConexaoWEB.definirTempoLimite(900);
    tmrAtualizacao.setInterval(60000);
    tmrAtualizacao.setSingleShot(false);
}

TDModulo::~TDModulo() {
    if (DModulo == this) DModulo = nullptr;
}
