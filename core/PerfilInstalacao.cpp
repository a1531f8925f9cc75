#include "core/PerfilInstalacao.h"

#include "core/Funcoes.h"
#include "platform/fs/Pastas.h"
#include "platform/ini/ArquivoIni.h"

#include <QRegularExpression>

namespace {

QString semBrancosAoFim(const QString& t) {
    qsizetype fim = t.size();
    while (fim > 0 && t.at(fim - 1).isSpace()) --fim;
    return t.left(fim);
}

QString normalizarPerfil(const QString& t) { return semBrancosAoFim(t).toUpper(); }

QStringList lista(const ArquivoIni& ini, const QString& secao, const QString& chave, const QStringList& padrao) {
    if (!ini.existeChave(secao, chave)) return padrao;
    static const QRegularExpression separador(QStringLiteral("[,;]"));
    QStringList saida;
    for (const QString& parte : ini.texto(secao, chave).split(separador)) {
        const QString item = parte.trimmed();
        if (!item.isEmpty()) saida << item;
    }
    return saida;
}

} // namespace

ConfiguracaoPerfil lerConfiguracaoPerfil(const QString& caminhoIni) {
    ArquivoIni ini(caminhoIni);
    ini.carregar();
    const ConfiguracaoPerfil padrao;
    const QString perfis = QStringLiteral("Perfis");
    const QString emissores = QStringLiteral("Emissores");
    ConfiguracaoPerfil c;
    c.perfisAtacadoIgualVarejo =
        lista(ini, perfis, QStringLiteral("AtacadoIgualVarejo"), padrao.perfisAtacadoIgualVarejo);
    c.perfisReferenciaInterna = lista(ini, perfis, QStringLiteral("ReferenciaInterna"), padrao.perfisReferenciaInterna);
    c.emissoresBloquearConsultaProdutoNFC = lista(ini, emissores, QStringLiteral("BloquearConsultaProdutoNFC"),
                                                  padrao.emissoresBloquearConsultaProdutoNFC);
    c.emissoresLiberarDescontoProdutosPromocao = lista(ini, emissores, QStringLiteral("LiberarDescontoProdutosPromocao"),
                                                       padrao.emissoresLiberarDescontoProdutosPromocao);
    c.emissoresReferenciaInterna =
        lista(ini, emissores, QStringLiteral("ReferenciaInterna"), padrao.emissoresReferenciaInterna);
    return c;
}

ConfiguracaoPerfil lerConfiguracaoPerfil() {
    return lerConfiguracaoPerfil(caminhoNaInstalacao(QString::fromLatin1(ARQUIVO_INSTALACAO)));
}

bool perfilNaLista(const QString& vEmpresa, const QStringList& perfis) {
    const QString perfil = normalizarPerfil(vEmpresa);
    if (perfil.isEmpty()) return false;
    for (const QString& p : perfis)
        if (normalizarPerfil(p) == perfil) return true;
    return false;
}

bool documentoNaLista(const QString& documento, const QStringList& lista) {
    const QString digitos = retornarSomenteNumeros(documento);
    if (digitos.isEmpty()) return false;
    for (const QString& d : lista)
        if (retornarSomenteNumeros(d) == digitos) return true;
    return false;
}

PerfilInstalacao calcularPerfilInstalacao(const QString& vEmpresa, const QString& cnpjEmitente,
                                          const ConfiguracaoPerfil& c) {
    PerfilInstalacao p;
    p.atacadoIgualVarejo = perfilNaLista(vEmpresa, c.perfisAtacadoIgualVarejo);
    p.bloquearConsultaProdutoNFC = documentoNaLista(cnpjEmitente, c.emissoresBloquearConsultaProdutoNFC);
    p.liberarDescontoProdutosPromocao = documentoNaLista(cnpjEmitente, c.emissoresLiberarDescontoProdutosPromocao);
    p.procurarProdutoPelaReferenciaInterna = perfilNaLista(vEmpresa, c.perfisReferenciaInterna) ||
                                             documentoNaLista(cnpjEmitente, c.emissoresReferenciaInterna);
    return p;
}

PerfilInstalacao carregarPerfilInstalacao(const QString& vEmpresa, const QString& cnpjEmitente) {
    return calcularPerfilInstalacao(vEmpresa, cnpjEmitente, lerConfiguracaoPerfil());
}
