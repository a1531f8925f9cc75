/*
 * Lays out one page-header band and fills in the company name from the configuration row. The
 * constructor creates the controls first and then looks the company label up by its control name,
 * so the names given here are the keys that later calls depend on. The title label starts empty
 * and stays blank until definirTitulo writes to it, which has to happen before gerar().
 */
#include "printing/RelModelo.h"

#include "core/Funcoes.h"
#include "platform/db/Query.h"
#include "platform/db/LinhaConfiguracao.h"

namespace {

rel::Fonte fonteModelo(double pontos, bool negrito) {
    rel::Fonte f;
    f.pontos = pontos;
    f.negrito = negrito;
    return f;
}

}  // namespace

TFrmMdRel::TFrmMdRel(db::Conexao& conexao) : conexao_(conexao) {
    QRMdRel.titulo = QStringLiteral("Modelo Relatório do Cadastro");
    QRMdRel.papelMm = {215.9, 279.4};   // Letter, portrait
    QRMdRel.margemEsquerdaMm = QRMdRel.margemSuperiorMm = QRMdRel.margemDireitaMm = QRMdRel.margemInferiorMm = 10;

    // 11.9 mm: two rows and the rule under them.
    const double largura = rel::mmParaPixels(215.9 - 20);
    // The height is repeated in the rule's position at the end of the header (height less 2
    // pixels), so a change to one needs the same change to the other.
    rel::Banda& cab = QRMdRel.adicionarBanda(rel::TipoBanda::CabecalhoPagina, rel::mmParaPixels(11.9), QStringLiteral("QRB1"));
    cab.rotulo(QStringLiteral("QRLblEmpresa"), {0, 2, 450, 16}, QStringLiteral("Nome da Empresa")).fonte = fonteModelo(9, true);
    rel::Controle& pagina =
        cab.sistema(QStringLiteral("QRSysPagina"), {largura - 150, 2, 150, 16}, rel::InfoSistema::NumeroPagina,
                    QStringLiteral("Página: "));
    pagina.alinhamento = rel::Alinhamento::Direita;
    pagina.fonte = fonteModelo(8, false);
    cab.rotulo(QStringLiteral("QRLblPrograma"), {0, 22, 110, 16}, QStringLiteral("Dulm - v 2.7 ->")).fonte =
        fonteModelo(8, true);
    cab.rotulo(QStringLiteral("QRLblTitulo"), {115, 22, 400, 16}, QString()).fonte = fonteModelo(8, true);
    // Date and time are placed back from the right edge: the date runs from largura - 230 to
    // largura - 100, the time from largura - 95 to the edge, which leaves 5 pixels between them.
    rel::Controle& data = cab.sistema(QStringLiteral("QRSysData"), {largura - 230, 22, 130, 16},
                                      rel::InfoSistema::DataImpressao);
    data.alinhamento = rel::Alinhamento::Direita;
    data.fonte = fonteModelo(8, false);
    rel::Controle& hora = cab.sistema(QStringLiteral("QRSysHora"), {largura - 95, 22, 95, 16},
                                      rel::InfoSistema::HoraImpressao);
    hora.alinhamento = rel::Alinhamento::Direita;
    hora.fonte = fonteModelo(8, false);
    cab.linha(QStringLiteral("QRShapeCab"), {0, rel::mmParaPixels(11.9) - 2, largura, 1});

    db::Query q(conexao_);
    q.setSQL(db::sqlConfiguracao(QStringLiteral("dsMenPromocional,nmEmpresa,dsEndereco,dsCgc,dsInscricao,dsCidade")));
    q.open();
    // Without a configuration row the label keeps its initial text, "Nome da Empresa".
    if (!q.eof()) controle(QStringLiteral("QRLblEmpresa")).texto = q.campo(QStringLiteral("nmEmpresa")).asString().trimmed();
    q.close();
}

void TFrmMdRel::definirTitulo(const QString& titulo) { controle(QStringLiteral("QRLblTitulo")).texto = titulo; }
