/*
 * Turns receipt text with embedded tags into the bytes sent to a printer. The processor scans the
 * text from left to right, looks each tag up in its table and joins the plain text, the translated
 * tags and the translated blocks in their original order; block contents are decoded first, by a
 * nested call. TPdvPosPrinter fills that table and holds the translations: the current command set
 * gets the first chance at a tag, then a general mapping applies. Configuration blocks print
 * nothing but change settings that later tags use, so they must come earlier in the text than the
 * tags they affect.
 */
#include "devices/PdvPosPrinterTags.h"

#include <QBuffer>
#include <algorithm>

#include "devices/PdvEscPosEpson.h"
#include "devices/PdvPosPrinter.h"

// Brings a name to the one form the lookup compares with: trimmed, lower case and in angle
// brackets. " CE " becomes "<ce>", and a name that already has its brackets keeps them.
void TPdvTag::setNome(const QByteArray& nome) {
    QByteArray n = nome.trimmed().toLower();
    if (!n.startsWith('<')) n.prepend('<');
    if (!n.endsWith('>')) n.append('>');
    nome_ = n;
}

// The collection owns the new tag; the returned pointer is only for filling it in. The tag has no
// usable name until setNome is called.
TPdvTag* TPdvTags::New() {
    auto tag = std::make_unique<TPdvTag>();
    TPdvTag* p = tag.get();
    Add(std::move(tag));
    return p;
}

// Takes ownership. The tag must not be null, because its sequence number is written right after it
// is stored, once Count() already includes it.
void TPdvTags::Add(std::unique_ptr<TPdvTag> tag) {
    itens_.push_back(std::move(tag));
    itens_.back()->Sequencia = Count();
}

// Only the case is evened out here, so the caller passes the name with its brackets. The search is
// linear and the first match in registration order wins; qrcode is registered twice, and its
// earlier entry is the one found.
TPdvTag* TPdvTags::AcharTag(const QByteArray& NomeTag) const {
    const QByteArray nome = NomeTag.toLower();
    for (const auto& t : itens_)
        if (t->Nome() == nome) return t.get();
    return nullptr;
}

// Names and help texts are paired by index, so both lists must keep the same order. When the help
// list is shorter, the remaining tags keep their default help.
void TPdvTagProcessor::AddTags(const QList<QByteArray>& ArrayTags, const QStringList& ArrayHelpTags,
                               bool TagEhBloco) {
    for (int i = 0; i < ArrayTags.size(); ++i) {
        TPdvTag* t = tags_.New();
        t->setNome(ArrayTags[i]);
        if (i < ArrayHelpTags.size()) t->Ajuda = ArrayHelpTags[i];
        t->EhBloco = TagEhBloco;
    }
}

namespace {

// The next tag at or after `inicio`: its text lower-cased and its position.
// A "<" with no ">" after it ends the search. When more "<" come before the
// ">", the tag starts at the last of them, so a lone less-than sign in the
// text does not swallow the tag after it.
bool acharProximaTag(const QByteArray& texto, qsizetype inicio, QByteArray& tag, qsizetype& posicao) {
    // In "a < b <n>" the first "<" is at 2 and the ">" at 8; the last "<" up to there is at 6, so
    // the tag is "<n>" at position 6. Lower-casing keeps the byte count, which lets callers add
    // the tag's size to its position to find where the text goes on.
    const qsizetype abre = texto.indexOf('<', inicio);
    if (abre < 0) return false;
    const qsizetype fecha = texto.indexOf('>', abre + 1);
    if (fecha < 0) return false;
    posicao = texto.lastIndexOf('<', fecha);
    tag = texto.mid(posicao, fecha - posicao + 1).toLower();
    return true;
}

}  // namespace

QByteArray TPdvTagProcessor::DecodificarTagsFormatacao(const QByteArray& ABinaryString) {
    // With translation off the text comes back untouched, tags included, and the response callback
    // is not called.
    if (!TraduzirTags) return ABinaryString;

    // FChamada is the nesting depth: 1 for the outer call, higher while a block's content is being
    // decoded. The local object lowers it on every way out, an exception included; a count left
    // too high would silence the callback in later calls.
    ++FChamada;
    struct Saida {
        int& chamada;
        ~Saida() { --chamada; }
    } saida{FChamada};

    QByteArray resultado;
    auto emitir = [&](const QByteArray& pedaco) {
        if (pedaco.isEmpty()) return;
        resultado += pedaco;
        // Only the outermost call reports its pieces. What a nested call produces goes to the
        // block translation, whose result the outer call reports, so reporting it here as well
        // would deliver the same content twice.
        if (FChamada <= 1 && OnAdicionarBlocoResposta) OnAdicionarBlocoResposta(pedaco);
    };

    const QByteArray& texto = ABinaryString;
    qsizetype fim = 0;   // just after the last consumed tag
    QByteArray tag;
    qsizetype pos = 0;
    // Each round emits the text before the tag and then the tag's translation, and moves fim past
    // what was consumed. Since fim moves forward by at least the tag's size, the loop ends.
    while (acharProximaTag(texto, fim, tag, pos)) {
        emitir(texto.mid(fim, pos - fim));
        const qsizetype fimTag = pos + tag.size();
        QByteArray traducao;
        const TPdvTag* registrada = tags_.AcharTag(tag);
        if (!registrada) {
            // An unregistered tag goes out as text, in the lower-cased form the search returned.
            traducao = tag;
            fim = fimTag;
        } else if (registrada->EhBloco) {
            // The closing name is the tag with a slash: "<ce>" gives "</ce>". It is looked for
            // with the same tag search, so its case doesn't matter. The first match closes the
            // block, which means a block can't contain another of the same name.
            const QByteArray fechamento = "</" + tag.mid(1);
            QByteArray outra;
            qsizetype posOutra = 0;
            qsizetype busca = fimTag;
            bool achou = false;
            while (acharProximaTag(texto, busca, outra, posOutra)) {
                if (outra == fechamento) {
                    achou = true;
                    break;
                }
                busca = posOutra + outra.size();
            }
            if (achou) {
                // The handler gets only the content between the two tags, and fim then skips the
                // closing tag. Without that skip a closing tag that is also registered on its own,
                // such as the one for ce, would be translated a second time as a plain tag.
                traducao = TraduzirTagBloco(tag, texto.mid(fimTag, posOutra - fimTag));
                fim = posOutra + fechamento.size();
            } else {
                fim = fimTag;   // an unclosed block prints nothing; its text goes on as text
            }
        } else {
            traducao = TraduzirTag(tag);
            fim = fimTag;
        }
        emitir(traducao);
    }
    // Text after the last tag, or the whole input when it has no complete tag.
    emitir(texto.mid(fim));
    return resultado;
}

// The empty result is what makes a plain tag vanish from the output when tags are being ignored or
// no handler is set.
QByteArray TPdvTagProcessor::TraduzirTag(const QByteArray& ATag) {
    QByteArray resultado;
    if (!ATag.isEmpty() && !IgnorarTags && OnTraduzirTag) OnTraduzirTag(ATag, resultado);
    return resultado;
}

// The result starts as the raw content, which is what comes back when tags are ignored or inside
// an ignorar_tags block. Otherwise the inner tags are decoded first, so the handler receives
// printer bytes rather than tag text, and settings made by inner blocks are already in force when
// the outer block is translated.
QByteArray TPdvTagProcessor::TraduzirTagBloco(const QByteArray& ATag, const QByteArray& ConteudoBloco) {
    QByteArray resultado = ConteudoBloco;
    if (!ATag.isEmpty() && !IgnorarTags && ATag != "<ignorar_tags>") {
        const QByteArray decodificado = DecodificarTagsFormatacao(ConteudoBloco);
        if (OnTraduzirTagBloco) OnTraduzirTagBloco(ATag, decodificado, resultado);
    }
    return resultado;
}

// ---------------------------------------------------------------------------
// The component's tag table and the translation of each tag.

void TPdvPosPrinter::RegistrarTags() {
    // A tag has to be registered here to be translated at all; otherwise the processor passes it
    // on as text. The block flag picks the route: false leads to TraduzirTagPlana and true to
    // TraduzirBloco, so a new tag needs its entry here and its branch in the matching method.
    TPdvTagProcessor& p = *tagProcessor_;
    p.AddTags({"<e>", "</e>", "<a>", "</a>", "<n>", "</n>", "<s>", "</s>", "<c>", "</c>", "<i>", "</i>", "</fn>"},
              {QStringLiteral("Liga Expandido"), QStringLiteral("Desliga Expandido"),
               QStringLiteral("Liga Altura Dupla"), QStringLiteral("Desliga Altura Dupla"),
               QStringLiteral("Liga Negrito"), QStringLiteral("Desliga Negrito"), QStringLiteral("Liga Sublinhado"),
               QStringLiteral("Desliga Sublinhado"), QStringLiteral("Liga Condensado"),
               QStringLiteral("Desliga Condensado"), QStringLiteral("Liga Italico"), QStringLiteral("Desliga Italico"),
               QStringLiteral("Fonte Normal")},
              false);
    p.AddTags({"</fa>", "</fb>", "<in>", "</in>", "</ae>", "</ce>", "</ad>"},
              {QStringLiteral("Liga Fonte Tipo A (normal)"), QStringLiteral("Liga Fonte Tipo B (condensada)"),
               QStringLiteral("Liga Fonte Invertida (Fundo Preto)"), QStringLiteral("Desliga Fonte Invertida"),
               QStringLiteral("Liga Alinhamento a Esquerda"), QStringLiteral("Liga Alinhamento ao Centro"),
               QStringLiteral("Liga Alinhamento a Direita")},
              false);
    p.AddTags({"</linha_simples>", "</linha_dupla>", "</pular_linhas>"},
              {QStringLiteral("Imprime Linha Simples"), QStringLiteral("Imprime Linha Dupla"),
               QStringLiteral("Pula N Linhas de acordo com propriedade do componente")},
              false);
    p.AddTags({"</logo>", "</corte>", "</corte_parcial>", "</corte_total>", "</abre_gaveta>", "</beep>", "</zera>",
               "</lf>", "</cr>", "</reset>"},
              {QStringLiteral("Imprime Logotipo já gravado na Impressora (use utilitário do fabricante)"),
               QStringLiteral("Efetua Corte, conforme configuração de \"TipoCorte\""),
               QStringLiteral("Efetua Corte Parcial no Papel (não disponivel em alguns modelos)"),
               QStringLiteral("Efetua Corte Total no papel"), QStringLiteral("Aciona a abertura da Gaveta de Dinheiro"),
               QStringLiteral("Emite um Beep na Impressora (não disponivel em alguns modelos)"),
               QStringLiteral("Reseta as configurações de Fonte Alinhamento.<LF>Ajusta Página de Código e Espaço "
                              "entre Linhas"),
               QStringLiteral("Pula para a própxima linha"), QStringLiteral("Retorna para o Inicio da Linha"),
               QStringLiteral("Reseta as configurações de Fonte Alinhamento")},
              false);
    // These names exist in two forms. The slash form registered above, standing alone, switches
    // the printer's alignment by command; the opening form is a block that TraduzirBloco pads with
    // spaces. Once a block is open, the slash form closes it instead.
    p.AddTags({"<ad>", "<ae>", "<ce>"},
              {QStringLiteral("Texto Alinhado a Direita"), QStringLiteral("Texto Alinhado a Esquerda"),
               QStringLiteral("Texto Centralizado")},
              true);
    p.AddTags({"<ean8>", "<ean13>", "<std>", "<inter>", "<code11>", "<code39>", "<code93>", "<code128>", "<upca>",
               "<upce>", "<codabar>", "<msi>", "<code128a>", "<code128b>", "<code128c>", "<qrcode>"},
              {QStringLiteral("Cod.Barras EAN8 - 7 numeros e 1 dig.verificador"),
               QStringLiteral("Cod.Barras EAN13 - 12 numeros e 1 dig.verificador"),
               QStringLiteral("Cod.Barras \"Standard 2 of 5\" - apenas números, tamanho livre"),
               QStringLiteral("Cod.Barras \"Interleaved 2 of 5\" - apenas números, tamanho PAR"),
               QStringLiteral("Cod.Barras Code11 - apenas números, tamanho livre"),
               QStringLiteral("Cod.Barras Code39 - Aceita: 0..9,A..Z, ,$,%,*,+,-,.,/, tamanho livre"),
               QStringLiteral("Cod.Barras Code93 - Aceita: 0..9,A..Z,-,., ,$,/,+,%, tamanho livre"),
               QStringLiteral("Cod.Barras Code128 - Todos os caracteres ASCII, tamanho livre"),
               QStringLiteral("Cod.Barras UPCA - 11 numeros e 1 dig.verificador"),
               QStringLiteral("Cod.Barras UPCE - 11 numeros e 1 dig.verificador"),
               QStringLiteral("Cod.Barras CodaBar - Aceita: 0..9,A..D,a..d,$,+,-,.,/,:, tamanho livre"),
               QStringLiteral("Cod.Barra MSI - Apenas números, 1 dígito verificador"),
               QStringLiteral("Cod.Barras Code128 - Subtipo A"),
               QStringLiteral("Cod.Barras Code128 - Subtipo B (padrão) = <code128>"),
               QStringLiteral("Cod.Barras Code128 - Subtipo C (informar valores em BCD)"),
               QStringLiteral("Cod.Barras QrCode")},
              true);

    auto tag = [&](const char* nome, const QString& ajuda, bool bloco) {
        TPdvTag* t = p.Tags().New();
        t->setNome(nome);
        t->Ajuda = ajuda;
        t->EhBloco = bloco;
    };
    tag("<abre_gaveta>", QStringLiteral("Abertura de Gaveta Específica (1 ou 2)"), true);
    tag("<barra_mostrar>",
        QStringLiteral("Configura se deve exibir conteudo abaixo do Cod.Barras: 0-NAO; 1-SIM"), true);
    tag("<barra_largura>", QStringLiteral("Configura a Largura das Barras do Cod.Barras: 0 a 5. (0=default)"), true);
    tag("<barra_altura>", QStringLiteral("Configura a Altura do Cod.Barras: 0 a 255. (0=default)"), true);
    tag("<qrcode>", QStringLiteral("Imprime QRCode de acordo com \"ConfigQRCode\""), true);
    tag("<qrcode_tipo>", QStringLiteral("Configura o Tipo de QRCode: 1,2"), true);
    tag("<qrcode_largura>", QStringLiteral("Configura a Largura do QRCode: 1 a 16"), true);
    tag("<qrcode_error>", QStringLiteral("Configura o Error Level do QRCode: 0 a 3"), true);
    tag("<bmp>",
        QStringLiteral("Imprime Imagem BMP monocromática. Conteúdo pode ser: Path da Imagem, Stream em Base64 ou "
                       "AscII Art (0 e 1)"),
        true);
    // Page mode is a pair of plain tags and not a block, so the text and tags between them go
    // through the outer loop piece by piece.
    tag("<mp>", QStringLiteral("Liga Modo de Impressão em Página (em memória)"), false);
    tag("</mp>", QStringLiteral("Desliga Modo de Impressão Página (em memória)"), false);
    tag("</mp_imprimir>", QStringLiteral("Comanda a Impressão da Página na memória"), false);
    tag("<mp_direcao>",
        QStringLiteral("Direção Texto no Modo Página: 0-Esquerda/Direta, 1-Topo/Baixo, 2-Direita/Esquerda, "
                       "3-Baixo/Topo"),
        true);
    tag("<mp_esquerda>", QStringLiteral("Posição Inicial Horizontal Modo Página (Esquerda)"), true);
    tag("<mp_topo>", QStringLiteral("Posição Inicial Vertical Modo Página (Topo)"), true);
    tag("<mp_largura>", QStringLiteral("Largura da Região no Modo Página"), true);
    tag("<mp_altura>", QStringLiteral("Altura da Região no Modo Página"), true);
    tag("<mp_espaco>", QStringLiteral("Espaço entre Linhas na Região no Modo Página"), true);
    tag("</mp_configurar>",
        QStringLiteral("Envia a configuração de Coordenadas da Região e direção do Modo Página"), false);
    tag("<mp_pos>", QStringLiteral("Define Posição X,Y no Modo Página"), true);
    tag("<logo_imprimir>",
        QStringLiteral("Configura a Impressão ou não do Logo Tipo: 0-NÃO, 1-SIM (default = 1)"), true);
    tag("<logo_kc1>", QStringLiteral("Configura a posição KC1 do Logo a ser impresso. Ex: 0=48"), true);
    tag("<logo_kc2>", QStringLiteral("Configura a posição KC2 do Logo a ser impresso. Ex: 1=49"), true);
    tag("<logo_fatorx>", QStringLiteral("Configura o aumento Horizonal do Logo, de 1 a 4"), true);
    tag("<logo_fatory>", QStringLiteral("Configura o aumento Vertical do Logo, de 1 a 4"), true);
    // This entry is needed although no translation exists for it: being a block makes the outer
    // loop step over the content, and the processor then returns that content undecoded.
    tag("<ignorar_tags>", QStringLiteral("Ignora todas as Tags contidas no Bloco"), true);
}

// An unsupported tag leaves the output parameter as it was and doesn't touch the font state, since
// nothing is sent to the printer. Otherwise the state is updated after the translation, so during
// it the state still describes the text before this tag.
void TPdvPosPrinter::AoTraduzirTag(const QByteArray& ATag, QByteArray& TagTraduzida) {
    if (TagsNaoSuportadas().contains(QString::fromLatin1(ATag))) return;
    QByteArray r;
    if (!posPrinter_->TraduzirTag(ATag, r)) r = TraduzirTagPlana(ATag);
    TagTraduzida = r;
    AtualizarEstadoFonte(ATag);
    LogBytes(QStringLiteral("TraduzirTag(") + QString::fromLatin1(ATag) + QStringLiteral(") -> "), r);
}

// The general meaning of each plain tag, built from the command set's table and methods. A
// sequence that the set leaves empty yields nothing, so the tag just disappears.
QByteArray TPdvPosPrinter::TraduzirTagPlana(const QByteArray& t) {
    TPdvPosPrinterClass& c = *posPrinter_;
    if (t == "<e>" || t == "</e>") return c.ComandoFonte(ftExpandido, t == "<e>");
    if (t == "<a>" || t == "</a>") return c.ComandoFonte(ftAlturaDupla, t == "<a>");
    if (t == "<n>" || t == "</n>") return c.ComandoFonte(ftNegrito, t == "<n>");
    if (t == "<s>" || t == "</s>") return c.ComandoFonte(ftSublinhado, t == "<s>");
    if (t == "<c>" || t == "</c>") return c.ComandoFonte(ftCondensado, t == "<c>");
    if (t == "<i>" || t == "</i>") return c.ComandoFonte(ftItalico, t == "<i>");
    if (t == "</fn>") return c.Cmd.FonteNormal;
    if (t == "</fa>") return c.ComandoFonte(ftFonteB, false);
    if (t == "</fb>") return c.ComandoFonte(ftFonteB, true);
    if (t == "<in>" || t == "</in>") return c.ComandoFonte(ftInvertido, t == "<in>");
    if (t == "</ae>") return c.Cmd.AlinhadoEsquerda;
    if (t == "</ce>") return c.Cmd.AlinhadoCentro;
    if (t == "</ad>") return c.Cmd.AlinhadoDireita;
    // The rule fills the current column count and carries no line feed of its own.
    if (t == "</linha_simples>") return QByteArray(Colunas(), '-');
    if (t == "</linha_dupla>") return QByteArray(Colunas(), '=');
    if (t == "</pular_linhas>") return c.ComandoPuloLinhas(LinhasEntreCupons);
    if (t == "</logo>") return ConfigLogo.IgnorarLogo ? QByteArray() : c.ComandoLogo();
    // Resolves to one of the two explicit cut tags, whose branches return directly, so the
    // recursion is one level deep.
    if (t == "</corte>") return TraduzirTagPlana(TipoCorte == ctParcial ? "</corte_parcial>" : "</corte_total>");
    // The feed comes before the cut so that the last printed lines move on first. It is sent even
    // when CortaPapel is off; only the cut itself is left out.
    if (t == "</corte_parcial>")
        return c.ComandoPuloLinhas(LinhasEntreCupons) + (CortaPapel ? c.Cmd.CorteParcial : QByteArray());
    if (t == "</corte_total>")
        return c.ComandoPuloLinhas(LinhasEntreCupons) + (CortaPapel ? c.Cmd.CorteTotal : QByteArray());
    if (t == "</abre_gaveta>") return c.ComandoGaveta(1);
    if (t == "</beep>") return c.Cmd.Beep;
    // The reset must come before the initialisation, or it would undo the settings just sent. The
    // /reset tag sends the reset alone.
    if (t == "</zera>") return c.Cmd.Zera + c.ComandoInicializa();
    if (t == "</lf>") return c.ComandoPuloLinhas(1);
    if (t == "</cr>") return QByteArray(1, '\r');
    if (t == "</reset>") return c.Cmd.Zera;
    if (t == "<mp>") return c.Cmd.LigaModoPagina;
    // The page is printed before page mode is switched off, as its content is held in memory until
    // then.
    if (t == "</mp>") return c.Cmd.ImprimePagina + c.Cmd.DesligaModoPagina;
    if (t == "</mp_imprimir>") return c.Cmd.ImprimePagina;
    if (t == "</mp_configurar>") return c.ComandoConfiguraModoPagina();
    return {};
}

// Keeps the component's own record of what the tags have switched on, whichever side translated
// them. ftNormal stays in the set when another font is added: after /fn and then n the bits are 1
// + 8 = 9, so finding ftNormal there doesn't mean that no other font is on.
void TPdvPosPrinter::AtualizarEstadoFonte(const QByteArray& t) {
    auto alternar = [&](const char* liga, const char* desliga, TPdvPosTipoFonte tipo) {
        if (t == liga) fonteStatus_.incluir(tipo);
        else if (t == desliga) fonteStatus_.excluir(tipo);
    };
    alternar("<e>", "</e>", ftExpandido);
    alternar("<a>", "</a>", ftAlturaDupla);
    alternar("<n>", "</n>", ftNegrito);
    alternar("<s>", "</s>", ftSublinhado);
    alternar("<c>", "</c>", ftCondensado);
    alternar("<i>", "</i>", ftItalico);
    alternar("<in>", "</in>", ftInvertido);
    alternar("</fb>", "</fa>", ftFonteB);
    if (t == "</ae>") alinhamento_ = alEsquerda;
    else if (t == "</ad>") alinhamento_ = alDireita;
    else if (t == "</ce>") alinhamento_ = alCentro;
    else if (t == "<mp>") modoPagina_ = true;
    else if (t == "</mp>") modoPagina_ = false;
    else if (t == "</fn>") fonteStatus_ = TPdvPosFonte{ftNormal};
    else if (t == "</zera>" || t == "</reset>") {
        // Only /zera sends the initialisation after the reset, so it leaves the printer marked as
        // initialised, while /reset clears the mark.
        inicializada_ = t == "</zera>";
        // Read before the set is replaced, because font B is carried across a reset: the bits
        // become 1 + 128 = 129. The /fn tag, in contrast, drops font B from the record too.
        const bool fonteB = fonteStatus_.contem(ftFonteB);
        fonteStatus_ = TPdvPosFonte{ftNormal};
        if (fonteB) fonteStatus_.incluir(ftFonteB);
    }
}

void TPdvPosPrinter::AoTraduzirTagBloco(const QByteArray& ATag, const QByteArray& ConteudoBloco,
                                        QByteArray& BlocoTraduzido) {
    // The content is the default, so an unsupported block still prints its text, whereas an
    // unsupported plain tag prints nothing.
    BlocoTraduzido = ConteudoBloco;
    if (TagsNaoSuportadas().contains(QString::fromLatin1(ATag))) return;
    QByteArray r;
    if (posPrinter_->TraduzirTagBloco(ATag, ConteudoBloco, r)) {
        BlocoTraduzido = r;
        return;
    }
    r = TraduzirBloco(ATag, ConteudoBloco);
    BlocoTraduzido = r;
    LogBytes(QStringLiteral("TraduzirTagBloco(") + QString::fromLatin1(ATag) + QStringLiteral(", "),
             ConteudoBloco + ") -> " + r);
}

namespace {

// Reads a configuration block's number; false leaves the setting as it is.
bool numeroDoBloco(const QByteArray& conteudo, int& valor) {
    return LerInteiroDecimal(conteudo, valor);
}

// 0 is false, any other integer true, and the words True and False in any case.
bool flagDoBloco(const QByteArray& conteudo, bool& valor) {
    // When the content is neither a word nor a number, valor is left alone and the caller keeps
    // its current setting.
    const QByteArray t = AparaBytes(conteudo).toLower();
    if (t == "true") {
        valor = true;
        return true;
    }
    if (t == "false") {
        valor = false;
        return true;
    }
    int n = 0;
    if (!LerInteiroDecimal(t, n)) return false;
    valor = n != 0;
    return true;
}

bool ehTagCodBarras(const QByteArray& tag) {
    static const QList<QByteArray> tags = {"<ean8>",    "<ean13>", "<std>",     "<inter>",     "<code11>",
                                           "<code39>",  "<code93>", "<code128>", "<upca>",      "<upce>",
                                           "<codabar>", "<msi>",   "<code128a>", "<code128b>", "<code128c>",
                                           "<qrcode>"};
    return tags.contains(tag.toLower());
}

}  // namespace

// Translates a block whose inner tags are already decoded. Configuration blocks store their value
// and return nothing, so their content is never printed; in most of them a value that can't be
// read leaves the setting as it was. The other blocks return the bytes to print.
QByteArray TPdvPosPrinter::TraduzirBloco(const QByteArray& t, const QByteArray& C) {
    TPdvPosPrinterClass& c = *posPrinter_;
    const int colunas = Colunas();
    auto cortado = [&] { return C.left(colunas); };
    int n = 0;
    bool flag = false;

    // The three alignment blocks cut the content to the column count and fill the rest with
    // spaces, so the result takes exactly one line's width, counted in bytes.
    if (t == "<ae>") {
        const QByteArray s = cortado();
        return s + QByteArray(colunas - s.size(), ' ');
    }
    if (t == "<ad>") {
        const QByteArray s = cortado();
        return QByteArray(colunas - s.size(), ' ') + s;
    }
    if (t == "<ce>") {
        const QByteArray s = cortado();
        // An odd space goes to the right: 5 bytes in 48 columns get 43 / 2 = 21 spaces before and
        // 22 after.
        const qsizetype antes = (colunas - s.size()) / 2;
        return QByteArray(antes, ' ') + s + QByteArray(colunas - antes - s.size(), ' ');
    }
    // Content that isn't a number opens drawer 1, as the plain tag does.
    if (t == "<abre_gaveta>") return c.ComandoGaveta(numeroDoBloco(C, n) ? n : 1);
    if (t == "<qrcode_tipo>") {
        if (numeroDoBloco(C, n)) ConfigQRCode.setTipo(n);
        return {};
    }
    if (t == "<qrcode_largura>") {
        if (numeroDoBloco(C, n)) ConfigQRCode.setLarguraModulo(n);
        return {};
    }
    if (t == "<qrcode_error>") {
        if (numeroDoBloco(C, n)) ConfigQRCode.setErrorLevel(n);
        return {};
    }
    // Must stay ahead of the bar code test further down, which also accepts qrcode and would send
    // the content through the bar code adjustment and command.
    if (t == "<qrcode>") return c.ComandoQrCode(C);
    if (t == "<bmp>") return ProcessarImagem(C);
    if (t == "<mp_direcao>") {
        // Unlike the other page settings, an unreadable direction goes back to 0 instead of
        // keeping the previous one. The bound keeps the cast inside the enumeration: 7 becomes 3
        // and -1 becomes 0.
        if (!numeroDoBloco(C, n)) n = 0;
        ConfigModoPagina.Direcao = static_cast<TPdvPosDirecao>(qBound(0, n, 3));
        return {};
    }
    if (t == "<mp_esquerda>") {
        if (numeroDoBloco(C, n)) ConfigModoPagina.Esquerda = n;
        return {};
    }
    if (t == "<mp_topo>") {
        if (numeroDoBloco(C, n)) ConfigModoPagina.Topo = n;
        return {};
    }
    if (t == "<mp_altura>") {
        if (numeroDoBloco(C, n)) ConfigModoPagina.Altura = n;
        return {};
    }
    if (t == "<mp_espaco>") {
        // The cast keeps the low eight bits, so 300 is stored as 44. The logo key codes and
        // factors below are cast the same way.
        if (numeroDoBloco(C, n)) ConfigModoPagina.EspacoEntreLinhas = static_cast<quint8>(n);
        return {};
    }
    if (t == "<mp_largura>") {
        if (numeroDoBloco(C, n)) ConfigModoPagina.Largura = n;
        return {};
    }
    if (t == "<mp_pos>") return PosicionarModoPagina(C);
    if (t == "<barra_mostrar>") {
        if (flagDoBloco(C, flag)) ConfigBarras.MostrarCodigo = flag;
        return {};
    }
    if (t == "<barra_largura>") {
        if (numeroDoBloco(C, n)) ConfigBarras.LarguraLinha = n;
        return {};
    }
    if (t == "<barra_altura>") {
        if (numeroDoBloco(C, n)) ConfigBarras.Altura = n;
        return {};
    }
    if (t == "<logo_imprimir>") {
        // The tag says whether to print and the setting says whether to skip, hence the negation:
        // content 0 sets IgnorarLogo to true, and a later /logo tag then yields nothing.
        if (flagDoBloco(C, flag)) ConfigLogo.IgnorarLogo = !flag;
        return {};
    }
    if (t == "<logo_kc1>") {
        if (numeroDoBloco(C, n)) ConfigLogo.KeyCode1 = static_cast<quint8>(n);
        return {};
    }
    if (t == "<logo_kc2>") {
        if (numeroDoBloco(C, n)) ConfigLogo.KeyCode2 = static_cast<quint8>(n);
        return {};
    }
    if (t == "<logo_fatorx>") {
        if (numeroDoBloco(C, n)) ConfigLogo.FatorX = static_cast<quint8>(n);
        return {};
    }
    // The content is adjusted for its bar code type before the command set sees it.
    if (ehTagCodBarras(t)) return c.ComandoCodBarras(t, AjustarCodBarras(C, t));
    if (t == "<logo_fatory>") {
        if (numeroDoBloco(C, n)) ConfigLogo.FatorY = static_cast<quint8>(n);
        return {};
    }
    return C;
}

// Decides by the content alone what it holds, trying dots, then Base64, then a file path. The
// order matters: "01100110" is made of dots but also has a valid Base64 length and alphabet, so
// the dots have to be tested first.
QByteArray TPdvPosPrinter::ProcessarImagem(const QByteArray& ConteudoBloco) {
    const QByteArray c = AparaBytes(ConteudoBloco);
    // Needed before the dot test, since all_of is true for an empty range.
    if (c.isEmpty()) return {};

    const QByteArray inicio = c.left(10);
    // Only the first ten bytes are looked at, because the later line breaks between rows would
    // fail the test.
    const bool asciiArt = std::all_of(inicio.begin(), inicio.end(), [](char ch) { return ch == '0' || ch == '1'; });
    if (asciiArt) {
        int largura = 0, altura = 0;
        QByteArray raster;
        TPdvPosPrinterClass::AsciiArtToRasterStr(c, largura, raster, altura);
        // Without at least one row and one column there is no image, and no command is built.
        if (raster.isEmpty() || largura <= 0 || altura <= 0) return {};
        return posPrinter_->ComandoImprimirImagemRasterStr(raster, largura, altura);
    }

    // Accepts a length that is a multiple of four, the standard alphabet and up to two "=" at the
    // end. A dot, colon or backslash fails the test, so a path such as "logo.bmp" goes on to the
    // file branch although it is eight characters long.
    auto ehBase64 = [](const QByteArray& s) {
        if (s.isEmpty() || s.size() % 4 != 0) return false;
        qsizetype fim = s.size();
        int iguais = 0;
        while (fim > 0 && s[fim - 1] == '=') {
            --fim;
            ++iguais;
        }
        if (iguais > 2) return false;
        for (qsizetype i = 0; i < fim; ++i) {
            const char ch = s[i];
            const bool ok = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
                            ch == '+' || ch == '/';
            if (!ok) return false;
        }
        return true;
    };
    if (ehBase64(c)) {
        // The buffer reads from this array without owning it, so the array is declared first and
        // outlives it.
        QByteArray dados = QByteArray::fromBase64(c);
        QBuffer fluxo(&dados);
        fluxo.open(QIODevice::ReadOnly);
        return posPrinter_->ComandoImprimirImagemStream(fluxo);
    }
    return posPrinter_->ComandoImprimirImagemArquivo(QString::fromLocal8Bit(c));
}

// Reads "x,y" and puts 0 for a part that is absent or unreadable: "10,20" gives (10, 20), "10"
// gives (10, 0) and "x,20" gives (0, 20). A position command is therefore always requested, even
// for empty content.
QByteArray TPdvPosPrinter::PosicionarModoPagina(const QByteArray& ConteudoBloco) {
    const qsizetype virgula = ConteudoBloco.indexOf(',');
    int x = 0, y = 0;
    if (virgula < 0) {
        if (!LerInteiroDecimal(ConteudoBloco, x)) x = 0;
    } else {
        if (!LerInteiroDecimal(ConteudoBloco.left(virgula), x)) x = 0;
        if (!LerInteiroDecimal(ConteudoBloco.mid(virgula + 1), y)) y = 0;
    }
    return posPrinter_->ComandoPosicionaModoPagina(QPoint(x, y));
}

// Hands a finished piece of output to the current command set, which may override what is done
// with it.
void TPdvPosPrinter::AoAdicionarBlocoResposta(const QByteArray& ConteudoBloco) {
    posPrinter_->AdicionarBlocoResposta(ConteudoBloco);
}
