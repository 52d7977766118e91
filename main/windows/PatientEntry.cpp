#include "main/windows/PatientEntry.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTimer>
#include <QValidator>

#include "archive/ArchiveSave.h"
#include "archive/ArchiveSchema.h"
#include "platform/Dialogs.h"

namespace lv {

namespace {

const QString kMale = QStringLiteral("М");
const QString kFemale = QStringLiteral("Ж");

// One to four digits and nothing else: a year as the archive search and the report expect it.
bool parseYear(const QString& text, int32_t* year) {
    if (text.isEmpty() || text.size() > 4) return false;
    int32_t v = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        v = v * 10 + (c.unicode() - '0');
    }
    *year = v;
    return true;
}

QString columnText(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// An edit takes no more than its archive column keeps: a change that would make the text longer
// (a paste, a drop, a key at the limit) is refused whole, with a message naming the limit, so
// nothing is cut without a word and what was there stays.
class ColumnLimit : public QValidator {
public:
    ColumnLimit(QString field, int width, QObject* parent) : QValidator(parent), field_(std::move(field)), width_(width) {}

    State validate(QString& input, int&) const override {
        // Counted as the database counts: a letter outside the basic plane is one character.
        const qsizetype length = input.toUcs4().size();
        if (length <= width_) return Acceptable;
        // Told once the edit has put its text back.
        const QString text = limitMessage(field_, width_, length);
        QTimer::singleShot(0, this, [text] { plat::showMessage(text); });
        return Invalid;
    }

private:
    QString field_;
    int width_;
};

}  // namespace

QString limitMessage(const QString& field, int width, qsizetype length) {
    return QStringLiteral("Поле «%1» вмещает не более %2 знаков, а текст в нём был бы длиной %3: изменение не внесено")
        .arg(field)
        .arg(width)
        .arg(length);
}

QString trimSurname(const QString& text) {
    return trimName(text);
}

PatientEntry::PatientEntry(const PatientWidgets& widgets, Records& records, PatientEntryHost host)
    : w_(widgets), r_(records), host_(std::move(host)) {
    auto edit = [this](QLineEdit* e, auto handler) {
        if (e) connections_.push_back(QObject::connect(e, &QLineEdit::textChanged, e, handler));
    };
    edit(w_.Family, [this] { FamilyChange(); });
    edit(w_.Name, [this] { NameChange(); });
    edit(w_.Parent, [this] { ParentChange(); });
    edit(w_.Birthday, [this] { BirthdayChange(); });
    edit(w_.Dopolnenie1, [this] { Dopolnenie1Change(); });
    edit(w_.DopolnenieOD, [this] { DopolnenieODChange(); });
    edit(w_.DopolnenieOS, [this] { DopolnenieOSChange(); });
    const struct { QLineEdit* e; const char* field; int width; } limits[] = {
        {w_.Family, "Фамилия", kTextWidth},           {w_.Name, "Имя", kTextWidth},
        {w_.Parent, "Отчество", kTextWidth},          {w_.Dopolnenie1, "Номер карты", kTextWidth},
        {w_.DopolnenieOD, "Заключение OD", kConclusionWidth}, {w_.DopolnenieOS, "Заключение OS", kConclusionWidth}};
    for (const auto& l : limits)
        if (l.e) l.e->setValidator(new ColumnLimit(QString::fromUtf8(l.field), l.width, l.e));
    if (w_.CheckBox1)
        connections_.push_back(QObject::connect(w_.CheckBox1, &QCheckBox::toggled, w_.CheckBox1, [this] { CheckBox1Click(); }));
    if (w_.CheckBox2)
        connections_.push_back(QObject::connect(w_.CheckBox2, &QCheckBox::toggled, w_.CheckBox2, [this] { CheckBox2Click(); }));
}

// The widgets may outlive the group's handlers while the window is torn down.
PatientEntry::~PatientEntry() {
    for (const auto& c : connections_) QObject::disconnect(c);
}

// An emptied edit empties its field, so no value of an earlier patient stays behind it.
void PatientEntry::FamilyChange() { r_.LivePatient.surname = trimSurname(w_.Family->text()); }
void PatientEntry::NameChange() { r_.LivePatient.firstName = w_.Name->text(); }
void PatientEntry::ParentChange() { r_.LivePatient.patronymic = w_.Parent->text(); }
void PatientEntry::Dopolnenie1Change() { r_.LivePatient.cardNumber = w_.Dopolnenie1->text(); }
void PatientEntry::DopolnenieODChange() { r_.LivePatient.conclusionOD = w_.DopolnenieOD->text(); }
void PatientEntry::DopolnenieOSChange() { r_.LivePatient.conclusionOS = w_.DopolnenieOS->text(); }

void PatientEntry::BirthdayChange() {
    const QString text = w_.Birthday->text();
    if (text.isEmpty()) {
        r_.LivePatient.birthYear = 0;
        return;
    }
    int32_t year = 0;
    if (parseYear(text, &year)) {
        r_.LivePatient.birthYear = year;
        return;
    }
    // The year keeps its last valid value; the text stays for the operator to mend.
    plat::showMessage(QStringLiteral("Используйте только цифры"));
}

void PatientEntry::CheckBox1Click() {
    if (w_.CheckBox1->isChecked()) w_.CheckBox2->setChecked(false);
    StoreSex();
}

void PatientEntry::CheckBox2Click() {
    if (w_.CheckBox2->isChecked()) w_.CheckBox1->setChecked(false);
    StoreSex();
}

void PatientEntry::StoreSex() {
    // No box ticked is no sex at all, so the save asks for one instead of storing a guess.
    if (w_.CheckBox1->isChecked())
        r_.LivePatient.sex = kMale;
    else if (w_.CheckBox2->isChecked())
        r_.LivePatient.sex = kFemale;
    else
        r_.LivePatient.sex.clear();
}

bool PatientEntry::examinationActive() const {
    if (host_.ExaminationActive) return host_.ExaminationActive();
    return r_.State.link.examRunning != 0;
}

void PatientEntry::ClearPatient() {
    PatientRecord& p = r_.LivePatient;
    p.firstName.clear();
    p.surname.clear();
    p.patronymic.clear();
    p.cardNumber.clear();
    p.conclusionOD.clear();
    p.conclusionOS.clear();
    p.birthYear = 0;
    r_.State.odComplete = 0;
    r_.State.osComplete = 0;
    for (QLineEdit* e : {w_.Family, w_.Name, w_.Parent, w_.Birthday, w_.Dopolnenie1, w_.DopolnenieOD, w_.DopolnenieOS})
        e->setText(QString());
    w_.CheckBox1->setChecked(false);
    w_.CheckBox2->setChecked(false);
    p.sex.clear();
}

bool PatientEntry::SpeedButton18Click() {
    if (examinationActive()) return false;
    ClearPatient();
    ExamState& s = r_.State;
    s.osComplete = 0;
    s.fixLossesOD = s.fixChecksOD = 0;
    s.fixLossesOS = s.fixChecksOS = 0;
    s.startLevelOD = s.startLevelOS = 0;
    // A new patient keeps no fluctuation values of the last one on either eye.
    ClearFluctuation(s, kEyeOD);
    ClearFluctuation(s, kEyeOS);
    for (int eye : {int(kEyeOD), int(kEyeOS)}) {
        for (PointResult& p : r_.Data.stored(s.deviceType, eye)) {
            p.presented = 1;
            p.resultClass = kClassAbsolute;
            p.reactionTime = 2000;
        }
    }
    if (host_.RedrawChart) host_.RedrawChart();
    if (host_.DrawPointMarkers) host_.DrawPointMarkers(false);
    return true;
}

bool PatientEntry::TakeArchivePatient(const ArchivePatientRow& row) {
    if (examinationActive()) return false;
    w_.Family->setText(columnText(row.family));
    w_.Name->setText(columnText(row.firstName));
    w_.Parent->setText(columnText(row.lastName));
    w_.Birthday->setText(columnText(row.birthday));
    w_.Dopolnenie1->setText(columnText(row.numberCart));
    // Both boxes follow the stored sex, so no tick of the previous patient is left standing.
    const QString sex = columnText(row.sex).trimmed();
    if (sex == kMale) {
        w_.CheckBox1->setChecked(true);
    } else if (sex == kFemale) {
        w_.CheckBox2->setChecked(true);
    } else {
        w_.CheckBox1->setChecked(false);
        w_.CheckBox2->setChecked(false);
    }
    StoreSex();
    return true;
}

}  // namespace lv
