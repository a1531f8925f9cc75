#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// One entry of the tag table.
class TPdvTag {
public:
    QString Ajuda;          // help text, carried with the tag, never printed
    bool EhBloco = false;   // encloses content up to its closing tag
    int Sequencia = 0;      // 1-based position in the table

    // Always lower case between "<" and ">".
    const QByteArray& Nome() const { return nome_; }
    void setNome(const QByteArray& nome);
    int Tamanho() const { return nome_.size(); }

private:
    QByteArray nome_;
};

// The owning list of tags.
class TPdvTags {
public:
    TPdvTag* New();
    void Add(std::unique_ptr<TPdvTag> tag);
    // The first tag whose name equals `NomeTag` lower-cased, or none.
    TPdvTag* AcharTag(const QByteArray& NomeTag) const;
    int Count() const { return static_cast<int>(itens_.size()); }
    TPdvTag* operator[](int i) const { return itens_[static_cast<size_t>(i)].get(); }

private:
    std::vector<std::unique_ptr<TPdvTag>> itens_;
};

// Finds the tags of a text and hands them out for translation.
class TPdvTagProcessor {
public:
    bool IgnorarTags = false;
    bool TraduzirTags = true;
    std::function<void(const QByteArray& ConteudoBloco)> OnAdicionarBlocoResposta;
    std::function<void(const QByteArray& ATag, QByteArray& TagTraduzida)> OnTraduzirTag;
    std::function<void(const QByteArray& ATag, const QByteArray& ConteudoBloco, QByteArray& BlocoTraduzido)>
        OnTraduzirTagBloco;

    TPdvTags& Tags() { return tags_; }
    const TPdvTags& Tags() const { return tags_; }

    void AddTags(const QList<QByteArray>& ArrayTags, const QStringList& ArrayHelpTags, bool TagEhBloco);
    QByteArray DecodificarTagsFormatacao(const QByteArray& ABinaryString);
    QByteArray TraduzirTag(const QByteArray& ATag);
    QByteArray TraduzirTagBloco(const QByteArray& ATag, const QByteArray& ConteudoBloco);

    // Current nesting depth of decoding.
    int Chamada() const { return FChamada; }

private:
    TPdvTags tags_;
    int FChamada = 0;
};
