/*
 * Finds printer-library functions by name, runs the receipt printer behind a library and
 * translates library tag text into the component's own tags. A lookup goes from file name to the
 * library's table to the function, and stops early when the library is withdrawn. Printing goes
 * through TImpressoraDaBiblioteca, which owns the component and opens its port either until fechar
 * or for one call. Tag text is split into tokens, turned into pieces and escaped only when the
 * pieces are joined. The withdrawn names and the port map are process-wide state shared by all
 * callers.
 */
#include "devices/vendor/BibliotecaVendor.h"

#include <QSet>

#include <algorithm>

#include "platform/Excecao.h"
#include "platform/text/Windows1252.h"
#include "devices/PdvPosPrinter.h"
#include "devices/vendor/DarumaFramework.h"
#include "devices/vendor/HprtPrinter.h"
#include "devices/vendor/InterfaceEpsonNF.h"
#include "devices/vendor/MP2032.h"

namespace vendor {

namespace {

struct TBiblioteca {
    const char* arquivo;
    std::span<const TFuncaoExportada> (*exportacoes)();
};

const TBiblioteca kBibliotecas[] = {
    {"DarumaFramework.dll", &DarumaFramework::exportacoes},
    {"InterfaceEpsonNF.dll", &InterfaceEpsonNF::exportacoes},
    {"MP2032.DLL", &MP2032::exportacoes},
    {"HprtPrinter.dll", &HprtPrinter::exportacoes},
};

// Holds only the withdrawn names, so a library is available by default. The function-local static
// is built on first use, which keeps start-up free of it.
QSet<QString>& retiradas() {
    static QSet<QString> nomes;   // lower case
    return nomes;
}

QMap<QString, QString>& mapaDePortas() {
    static QMap<QString, QString> mapa;   // upper-cased name -> port
    return mapa;
}

const TBiblioteca* acharBiblioteca(const QString& arquivo) {
    for (const TBiblioteca& b : kBibliotecas)
        if (arquivo.compare(QLatin1String(b.arquivo), Qt::CaseInsensitive) == 0) return &b;
    return nullptr;
}

}  // namespace

bool bibliotecaDisponivel(const QString& arquivo) {
    return acharBiblioteca(arquivo) && !retiradas().contains(arquivo.toLower());
}

// Affects later lookups only: a function pointer already obtained keeps working after its library
// is withdrawn. Making an unknown name available does not make it bind, because
// bibliotecaDisponivel also requires it in kBibliotecas.
void definirBibliotecaDisponivel(const QString& arquivo, bool disponivel) {
    if (disponivel)
        retiradas().remove(arquivo.toLower());
    else
        retiradas().insert(arquivo.toLower());
}

const TFuncaoExportada* procurarExportada(const QString& arquivo, const QString& nome) {
    // This check also guarantees that acharBiblioteca below does not return null.
    if (!bibliotecaDisponivel(arquivo)) return nullptr;
    // Function names match case-sensitively, unlike file names. The result points into the
    // library's own table, so that table must outlive the caller's use of it.
    for (const TFuncaoExportada& f : acharBiblioteca(arquivo)->exportacoes())
        if (nome == QLatin1String(f.nome)) return &f;
    return nullptr;
}

void definirMapaDePortas(const QMap<QString, QString>& mapa) {
    QMap<QString, QString>& m = mapaDePortas();
    m.clear();
    // Keys that differ only in case collapse into one, and the last in QMap order wins: with both
    // "USB" and "usb" given, the value of "usb" stays.
    for (auto it = mapa.begin(); it != mapa.end(); ++it) m.insert(it.key().toUpper(), it.value());
}

// One lookup, not a chain: the mapped name is not looked up again. An unmapped name comes back
// exactly as given, with its case kept.
QString portaReal(const QString& porta) {
    return mapaDePortas().value(porta.toUpper(), porta);
}

// Both the given name and its mapped target are tested, so a map entry from "COM1" to a "DLL..."
// name is refused too.
bool portaAceitaPorBiblioteca(const QString& porta) {
    return !porta.trimmed().isEmpty() && !porta.trimmed().startsWith(QLatin1String("DLL"), Qt::CaseInsensitive) &&
           !portaReal(porta).trimmed().startsWith(QLatin1String("DLL"), Qt::CaseInsensitive);
}

// ---------------------------------------------------------------------------

TImpressoraDaBiblioteca::TImpressoraDaBiblioteca(TPdvPosPrinterModelo modelo) : modelo_(modelo) {}

TImpressoraDaBiblioteca::~TImpressoraDaBiblioteca() {
    desativar();
}

// The component is configured in a local pointer and moved to pp_ last, so an exception during
// set-up leaves pp_ null and the next call starts again.
TPdvPosPrinter& TImpressoraDaBiblioteca::impressora() {
    if (!pp_) {
        auto pp = std::make_unique<TPdvPosPrinter>();
        pp->setModelo(modelo_);
        pp->ControlePorta = false;
        pp->ColunasFonteNormal = 48;
        pp->CortaPapel = true;
        pp->TipoCorte = ctTotal;
        pp->LinhasEntreCupons = kLinhasAntesDoCorte;
        pp_ = std::move(pp);
    }
    return *pp_;
}

// The name is checked before the component is created or touched. The map is applied here, so
// porta_ keeps the name as given and a changed map takes effect at the next opening.
void TImpressoraDaBiblioteca::ativarEm(const QString& porta) {
    if (porta.trimmed().isEmpty()) throw Excecao(QStringLiteral("Porta da impressora não informada"));
    if (!portaAceitaPorBiblioteca(porta))
        throw Excecao(QStringLiteral("A porta %1 não pode ser usada pela biblioteca da impressora").arg(porta));
    TPdvPosPrinter& pp = impressora();
    pp.Desativar();
    pp.setPorta(portaReal(porta));
    if (Velocidade > 0) pp.Device().Baud = Velocidade;
    try {
        pp.Ativar();
    } catch (...) {
        // Cleans up a partly opened port. desativar swallows its own errors, so the exception
        // rethrown is the one that explains the failure.
        desativar();
        throw;
    }
}

void TImpressoraDaBiblioteca::desativar() noexcept {
    if (!pp_) return;
    try {
        pp_->Desativar();
    } catch (...) {
    }
}

bool TImpressoraDaBiblioteca::abrir(const QString& porta) {
    ultimoErro_.clear();
    // Compares the names as given, with case: "com1" after "COM1" closes and reopens the port.
    if (aberta_ && porta == porta_) return true;
    // Closing first leaves aberta_ false if the opening below fails. The new name is already in
    // porta_ by then, so a later executar tries that port for its own call.
    fechar();
    porta_ = porta;
    try {
        ativarEm(porta);
    } catch (const std::exception& e) {
        ultimoErro_ = mensagemDe(e);
        return false;
    }
    aberta_ = true;
    return true;
}

void TImpressoraDaBiblioteca::fechar() {
    aberta_ = false;
    desativar();
}

// pp_ is set by the time acao runs: aberta_ becomes true only after ativarEm has created the
// component, and the temporary path calls ativarEm itself. A failing acao does not close a port
// that abrir had opened.
bool TImpressoraDaBiblioteca::executar(const std::function<void(TPdvPosPrinter&)>& acao) {
    ultimoErro_.clear();
    const bool temporaria = !aberta_;
    try {
        if (temporaria) {
            if (porta_.isEmpty()) throw Excecao(QStringLiteral("A porta da impressora não foi iniciada"));
            ativarEm(porta_);
        }
        acao(*pp_);
    } catch (const std::exception& e) {
        ultimoErro_ = mensagemDe(e);
    } catch (...) {
        ultimoErro_ = QStringLiteral("Erro desconhecido na impressora");
    }
    // Placed after the handlers so that a temporary port is closed on success and on failure
    // alike.
    if (temporaria) desativar();
    return ultimoErro_.isEmpty();
}

// Pointers and references obtained from criada or impressora are invalid after this. The model
// stays, so the next use builds the same kind of component.
void TImpressoraDaBiblioteca::reiniciar() {
    fechar();
    pp_.reset();
    porta_.clear();
    Velocidade = 0;
    ultimoErro_.clear();
}

// ---------------------------------------------------------------------------
// Tag translation

namespace {

struct TToken {
    bool ehTag = false;
    TAcaoTag acao = TAcaoTag::Nada;
    QString texto;   // the literal text
};

// Splits text into known tags and literal runs. An unknown candidate gives up only its "<" and the
// scan moves on one character, so "<x<b>" still yields the literal "<x" and then the tag "<b>".
std::vector<TToken> separarTokens(const QString& texto, std::span<const TTagDaBiblioteca> tags) {
    std::vector<TToken> tokens;
    QString literal;
    auto fecharLiteral = [&] {
        if (!literal.isEmpty()) tokens.push_back({false, TAcaoTag::Nada, literal});
        literal.clear();
    };
    qsizetype i = 0;
    while (i < texto.size()) {
        if (texto[i] == QLatin1Char('<')) {
            const qsizetype fim = texto.indexOf(QLatin1Char('>'), i + 1);
            // indexOf gives -1 when no ">" follows, and the "<" then stays literal.
            if (fim > i) {
                const QString nome = texto.mid(i, fim - i + 1).toLower();
                const TTagDaBiblioteca* achada = nullptr;
                for (const TTagDaBiblioteca& t : tags)
                    if (nome == QLatin1String(t.nome)) {
                        achada = &t;
                        break;
                    }
                if (achada) {
                    fecharLiteral();
                    tokens.push_back({true, achada->acao, {}});
                    i = fim + 1;
                    continue;
                }
            }
        }
        literal += texto[i];
        ++i;
    }
    fecharLiteral();
    return tokens;
}

struct TPeca {
    QString texto;
    bool literal;   // printed text (may hold line breaks); otherwise a component tag
};

// Keeps a reference to the token vector, which must outlive the translator. The condensed state
// carries across the recursive calls for centred blocks.
class TTradutor {
public:
    TTradutor(const std::vector<TToken>& tokens, int colunas, int colunasCondensado)
        : tokens_(tokens), colunas_(colunas), colunasCondensado_(colunasCondensado) {}

    // Works on the half-open token range from inicio to fim and appends to saida.
    void traduzir(size_t inicio, size_t fim, std::vector<TPeca>& saida) {
        for (size_t k = inicio; k < fim; ++k) {
            const TToken& t = tokens_[k];
            if (!t.ehTag) {
                saida.push_back({t.texto, true});
                continue;
            }
            switch (t.acao) {
            case TAcaoTag::LigaNegrito: saida.push_back({QStringLiteral("<n>"), false}); break;
            case TAcaoTag::DesligaNegrito: saida.push_back({QStringLiteral("</n>"), false}); break;
            case TAcaoTag::LigaCondensado:
                condensado_ = true;
                saida.push_back({QStringLiteral("<c>"), false});
                break;
            case TAcaoTag::DesligaCondensado:
                condensado_ = false;
                saida.push_back({QStringLiteral("</c>"), false});
                break;
            case TAcaoTag::FimDeLinha: saida.push_back({QStringLiteral("\n"), true}); break;
            case TAcaoTag::Corte: saida.push_back({QStringLiteral("</corte_total>"), false}); break;
            case TAcaoTag::Gaveta: saida.push_back({QStringLiteral("</abre_gaveta>"), false}); break;
            case TAcaoTag::Centro: {
                const size_t j = fechamento(k, fim, TAcaoTag::FimCentro);
                if (j == fim) break;   // no closing tag: the tag alone is dropped
                // The width is fixed before the block is translated, since the recursion may
                // change condensado_. Condensed switched on inside the block therefore does not
                // alter its width.
                const int largura = condensado_ ? colunasCondensado_ : colunas_;
                std::vector<TPeca> bloco;
                traduzir(k + 1, j, bloco);
                centrar(bloco, largura, saida);
                // The loop's increment then steps past the closing tag.
                k = j;
                break;
            }
            case TAcaoTag::SaltarLinhas:
            case TAcaoTag::Bipe: {
                const TAcaoTag fecha = t.acao == TAcaoTag::Bipe ? TAcaoTag::FimBipe : TAcaoTag::FimSaltarLinhas;
                const size_t j = fechamento(k, fim, fecha);
                if (j == fim) break;
                QString conteudo;
                // Tags inside the block are skipped and lost, so "<sl>1<b>2</sl>" reads as 12.
                for (size_t m = k + 1; m < j; ++m)
                    if (!tokens_[m].ehTag) conteudo += tokens_[m].texto;
                bool ok = false;
                // "150" becomes 99, while "-3" becomes 0 and gives nothing. Text that is not a
                // number, or overflows int, leaves ok false and also gives nothing, but the block
                // is still consumed.
                const int n = std::clamp(conteudo.trimmed().toInt(&ok), 0, kMaximoRepeticoesTag);
                if (ok && n > 0) {
                    if (t.acao == TAcaoTag::Bipe)
                        saida.push_back({QStringLiteral("</beep>").repeated(n), false});
                    else
                        saida.push_back({QString(n, QLatin1Char('\n')), true});
                }
                k = j;
                break;
            }
            default: break;   // closing tags met alone, and tags that do nothing
            }
        }
    }

private:
    // Returns the first matching closing tag, without counting nesting, or fim when there is none.
    // In "<ce>a<ce>b</ce>c</ce>" the outer tag pairs with the first "</ce>", so "ab" is centred
    // and "c" is not.
    size_t fechamento(size_t k, size_t fim, TAcaoTag acao) const {
        for (size_t j = k + 1; j < fim; ++j)
            if (tokens_[j].ehTag && tokens_[j].acao == acao) return j;
        return fim;
    }

    // Each line of the block preceded by the blanks that centre its printed
    // characters on `largura`.
    static void centrar(const std::vector<TPeca>& bloco, int largura, std::vector<TPeca>& saida) {
        // Lengths are measured in a first pass because a line may run over several pieces with
        // tags between them. There is one entry per line break plus one, which keeps linha in
        // range below.
        std::vector<int> tamanhos(1, 0);
        for (const TPeca& p : bloco) {
            if (!p.literal) continue;
            for (QChar c : p.texto) {
                if (c == QLatin1Char('\n'))
                    tamanhos.push_back(0);
                else if (c != QLatin1Char('\r'))
                    ++tamanhos.back();
            }
        }
        size_t linha = 0;
        auto margem = [&] {
            const int t = tamanhos[linha];
            // With 48 columns, 10 characters get 19 blanks and 11 get 18, the odd blank falling on
            // the right. Empty lines get none.
            return t > 0 && t < largura ? QString((largura - t) / 2, QLatin1Char(' ')) : QString();
        };
        saida.push_back({margem(), true});
        for (const TPeca& p : bloco) {
            if (!p.literal) {
                saida.push_back(p);
                continue;
            }
            QString texto;
            for (QChar c : p.texto) {
                texto += c;
                if (c == QLatin1Char('\n')) {
                    ++linha;
                    texto += margem();
                }
            }
            saida.push_back({texto, true});
        }
    }

    const std::vector<TToken>& tokens_;
    int colunas_;
    int colunasCondensado_;
    bool condensado_ = false;
};

}  // namespace

QString traduzirTagsDaBiblioteca(const QString& texto, std::span<const TTagDaBiblioteca> tags, int colunas,
                                 int colunasCondensado) {
    const std::vector<TToken> tokens = separarTokens(texto, tags);
    std::vector<TPeca> pecas;
    TTradutor(tokens, colunas, colunasCondensado).traduzir(0, tokens.size(), pecas);
    QString resultado;
    // Escaping waits until here because it lengthens the text: one "<" becomes 30 characters,
    // which would spoil the widths measured by centrar.
    for (const TPeca& p : pecas) resultado += p.literal ? textoLiteral(p.texto) : p.texto;
    return resultado;
}

QString textoLiteral(const QString& texto) {
    // Each "<" goes inside an <ignorar_tags> block of its own.
    static const QString menorProtegido = QStringLiteral("<ignorar_tags><</ignorar_tags>");
    QString t = texto;
    // replace does not rescan what it inserts, so the "<" signs in the replacement are left alone.
    return t.replace(QLatin1Char('<'), menorProtegido);
}

QString textoLiteralNaBiblioteca(const QString& texto, std::span<const TTagDaBiblioteca> tags) {
    // The first opening tag of the language that does nothing: a "<" before
    // it finds its ">" at once and spells no tag.
    const auto nada = std::find_if(tags.begin(), tags.end(), [](const TTagDaBiblioteca& t) {
        return t.acao == TAcaoTag::Nada && t.nome[1] != '/';
    });
    if (nada == tags.end()) throw Excecao(QStringLiteral("Linguagem de tags sem uma tag que não faz nada"));
    // With Daruma's "<l>", "</gui>" becomes "<<l>/gui>". separarTokens finds no tag "<<l>", keeps
    // the first "<" as text, drops "<l>" as a tag without effect and prints "/gui>", which gives
    // "</gui>" again.
    const QString menorProtegido = QLatin1Char('<') + QLatin1String(nada->nome);
    QString t = texto;
    return t.replace(QLatin1Char('<'), menorProtegido);
}

QString textoLiteral(const QString& texto, TLinguagemTags linguagem) {
    switch (linguagem) {
    case TLinguagemTags::Componente: return textoLiteral(texto);
    case TLinguagemTags::Epson: return textoLiteralNaBiblioteca(texto, InterfaceEpsonNF::tags());
    case TLinguagemTags::Daruma: return textoLiteralNaBiblioteca(texto, DarumaFramework::tags());
    }
    // Reached only by a value outside the three enumerators.
    return textoLiteral(texto);
}

QString textoAnsi(const QByteArray& texto) {
    const qsizetype nul = texto.indexOf('\0');
    return fromWindows1252(nul >= 0 ? texto.left(nul) : texto);
}

}  // namespace vendor
