// The C++ helpers of the API: Str4, Field4, Field4memo, Field4info, Tag4info.
#include "api_guard.h"
#include "field_codec.h"
#include "field_rules.h"

using namespace xbase;

// The span covers ptr() to ptr()+len() and is filled with decimals() digits after the point.
// changed() runs even when the value does not fit, because the field then holds '*' over its whole
// width and that must still be written.
int Str4::assignLong(long value) {
    bool fits = formatLong(value, decimals(), std::span<char>(ptr(), len()));
    changed();
    return fits ? kSuccess : kErrParameter;
}

int Str4::assignDouble(double value) {
    bool fits = formatDouble(value, decimals(), std::span<char>(ptr(), len()));
    changed();
    return fits ? kSuccess : kErrParameter;
}

// field_ is overwritten even when the lookup fails, so a failed init leaves isValid() false rather
// than keeping the earlier field.
int Field4::init(DATA4& data, const char* name) {
    field_ = d4field(&data, name);
    return field_ ? kSuccess : kErrFieldName;
}

// j counts from 1, as d4fieldJ does; a field number out of range gives kErrParameter, not
// kErrFieldName.
int Field4::init(DATA4& data, short j) {
    field_ = d4fieldJ(&data, j);
    return field_ ? kSuccess : kErrParameter;
}

const char* Field4::name() const { return f4name(field_); }
int Field4::type() const { return f4type(field_); }
char* Field4::ptr() { return f4ptr(field_); }
unsigned Field4::len() const { return f4len(field_); }
int Field4::decimals() const { return f4decimals(field_); }

// Marks the whole current record of the field's table as changed, not just this field; it does
// nothing for an uninitialised Field4.
void Field4::changed() {
    if (field_ != nullptr) d4changed(field_->data, 1);
}

// These overrides bypass Str4's formatting and go through the C API, which formats the number
// itself.
int Field4::assignLong(long value) { return f4assignLong(field_, value); }
int Field4::assignDouble(double value) { return f4assignDouble(field_, value); }
void Field4::assign(const char* text) { f4assign(field_, text); }
void Field4::assignField(const Field4& from) { f4assignField(field_, from.field_); }

char* Field4memo::ptr() { return f4memoPtr(field_); }
unsigned Field4memo::len() const { return f4memoLen(field_); }
const char* Field4memo::str() { return f4memoStr(field_); }
int Field4memo::setLen(unsigned length) { return f4memoSetLen(field_, length); }
void Field4memo::changed() { f4memoChanged(field_); }

// checkField validates the description and fills field. On a bad one the error is reported through
// the context when there is one and returned plainly otherwise; nothing is added then.
int Field4info::add(const char* name, char type, int len, int dec, unsigned short nulls) {
    FieldDesc field;
    FieldCheck check = checkField(name, type, len, dec, field);
    if (check.error != 0) {
        return code4_->context ? code4_->context->report(check.error, "Field4info", check.what)
                               : check.error;
    }
    names_.push_back(field.name);
    infos_.clear();  // rebuilt by fields(), so its name pointers never dangle
    // The name stays null here and is pointed at names_ only by fields(), so growing names_ never
    // leaves a stale pointer in types_.
    types_.push_back(FIELD4INFO{nullptr, static_cast<short>(field.type),
                                static_cast<unsigned short>(field.length),
                                static_cast<unsigned short>(field.decimals), nulls});
    return kSuccess;
}

// Later fields move down one place, so their indexes drop by one.
int Field4info::del(int index) {
    if (index < 0 || index >= numFields()) return kErrParameter;
    names_.erase(names_.begin() + index);
    types_.erase(types_.begin() + index);
    infos_.clear();
    return kSuccess;
}

// Takes the first exact, case-sensitive match against the stored name; a null name always gives
// kErrFieldName.
int Field4info::del(const char* name) {
    for (int i = 0; i < numFields(); ++i) {
        if (name != nullptr && names_[static_cast<size_t>(i)] == name) return del(i);
    }
    return kErrFieldName;
}

void Field4info::free() {
    names_.clear();
    types_.clear();
    infos_.clear();
}

// Rebuilt on every call: a copy of types_ with names pointing into names_, plus a null-name
// terminator. For two fields the array has three entries. The pointer lasts until the next add,
// del, free or fields call.
const FIELD4INFO* Field4info::fields() {
    infos_ = types_;
    for (size_t i = 0; i < infos_.size(); ++i) infos_[i].name = names_[i].c_str();
    infos_.push_back(FIELD4INFO{nullptr, 0, 0, 0, 0});
    return infos_.data();
}

// Calls fields(), so each use rebuilds the array and invalidates earlier pointers; index
// numFields() gives the terminator.
const FIELD4INFO& Field4info::operator[](int index) { return fields()[index]; }

int Tag4info::add(const char* name, const char* expression, const char* filter, short unique,
                  unsigned short descending) {
    if (name == nullptr || *name == '\0' || expression == nullptr) {
        return code4_->context ? code4_->context->report(kErrTagInfo, "Tag4info", name ? name : "")
                               : kErrTagInfo;
    }
    // hasFilter keeps a null filter apart from an empty one, so tags() can pass null back to the
    // engine.
    entries_.push_back(
        Entry{name, expression, filter ? filter : "", filter != nullptr, unique, descending});
    infos_.clear();
    return kSuccess;
}

int Tag4info::del(int index) {
    if (index < 0 || index >= numTags()) return kErrParameter;
    entries_.erase(entries_.begin() + index);
    infos_.clear();
    return kSuccess;
}

void Tag4info::free() {
    entries_.clear();
    infos_.clear();
}

// Rebuilt on every call like Field4info::fields(); the result lasts until the next add, del, free
// or tags call.
const TAG4INFO* Tag4info::tags() {
    infos_.clear();
    for (const Entry& e : entries_) {
        infos_.push_back(TAG4INFO{e.name.c_str(), e.expression.c_str(),
                                  e.hasFilter ? e.filter.c_str() : nullptr, e.unique,
                                  e.descending});
    }
    infos_.push_back(TAG4INFO{nullptr, nullptr, nullptr, 0, 0});
    return infos_.data();
}
