#pragma once

#include <QString>
#include <QStringList>

namespace tavrinel {

// The ordered text lines of the output box. Changes made inside a batch update
// are shown once, when the outermost batch ends.
class TStrings {
public:
    virtual ~TStrings() = default;

    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    bool Updating() const { return updateCount_ > 0; }

    void Clear();
    // A text holding CR LF pairs becomes one line per part.
    void Add(const QString& text);

    const QStringList& Lines() const { return lines_; }
    // Every line followed by CR LF, the last one included.
    QString Text() const;

protected:
    // Called once per visible change: after each change outside a batch, and
    // when the outermost batch ends.
    virtual void Changed() {}

private:
    void ChangedUnlessUpdating();

    QStringList lines_;
    int updateCount_ = 0;
};

// The lines a text holding CR LF pairs stands for, as the box shows it.
QStringList SplitLines(const QString& text);

// Holds a batch update open for its lifetime, so it ends on every way out.
class TUpdateGuard {
public:
    explicit TUpdateGuard(TStrings& lines) : lines_(lines) { lines_.BeginUpdate(); }
    ~TUpdateGuard() { lines_.EndUpdate(); }
    TUpdateGuard(const TUpdateGuard&) = delete;
    TUpdateGuard& operator=(const TUpdateGuard&) = delete;

private:
    TStrings& lines_;
};

} // namespace tavrinel
