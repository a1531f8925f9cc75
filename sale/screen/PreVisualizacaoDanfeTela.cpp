/*
 * Gathers what the DANFE preview needs from the sale screen and the database connection, leaving
 * out whichever does not exist, and separately keeps one XML text in memory until the next one
 * replaces it.
 */
#include "sale/screen/PreVisualizacaoDanfeTela.h"

#include "core/DataModulo.h"
#include "printing/DanfeXml.h"
#include "sale/screen/FrmPrincipal.h"

#include <QCheckBox>

namespace {

QString ultimoXmlDoReenvio;

} // namespace

const QString& xmlEnvioNota() { return ultimoXmlDoReenvio; }

void guardarXmlEnvioNota(const QString& xml) { ultimoXmlDoReenvio = xml; }

void TPreVisualizacaoDanfeTela::preVisualizar(int codigoPasta, const QString& textoXml) {
    ContextoDanfe contexto;
    if (Principal) {
        const TPrincipal& p = *Principal;
        contexto.principal = &p;
        contexto.ambienteNFe = p.turno.ambienteNFe;
        contexto.emitenteSoLogo = p.perfil.danfeEmitenteSoLogo;
        contexto.especificacao = p.CkbEspecificacao->isChecked();
        // Only borrowed: the screen still owns the list.
        contexto.itensDaVenda = p.listaDeItensNF.get();
    }
    if (DModulo) contexto.conexao = &DModulo->Conexao;
    previsualizarDanfeDaVenda(contexto, QString::number(codigoPasta), textoXml);
}
