// The codes of the business layer's exceptions (VBLObjectSoftException and
// VBLObjectHardException), one name per kind of refusal. The codes are what callers and the
// XML API read back, so a code's number never changes; 607 and 613 are not used.
#pragma once

#include <cstdint>

namespace VBLErrorCode {

constexpr uint16_t RECORD_MISSING = 600;  // a record or referenced object does not exist
constexpr uint16_t ALREADY_EXISTS = 601;  // a key already taken on save
constexpr uint16_t NULL_OBJECT = 602;     // a required object or value is null
constexpr uint16_t EMPTY_TEXT = 603;      // a required text is empty
constexpr uint16_t START_AFTER_END = 604; // a start date after its end date
constexpr uint16_t PASSWORD_TOO_SHORT = 605;
constexpr uint16_t PASSWORD_IS_LOGIN = 606; // the password equals the login name
constexpr uint16_t DATED_OVERLAP = 608;     // dated objects overlap or share a date
constexpr uint16_t RATES_EMPTY = 609;       // a rate history is empty
constexpr uint16_t RATES_TOO_LATE = 610;    // a rate history does not reach back far enough
constexpr uint16_t EMPTY_SET = 611;         // a set that must not be empty is empty
constexpr uint16_t NOT_A_DEPARTMENT = 612;
constexpr uint16_t WRONG_TYPE = 614;       // the wrong type or kind
constexpr uint16_t OPEN_ENDED_RANGE = 615; // an open-ended range where a length is needed
constexpr uint16_t OUT_OF_RANGE = 616;     // an index or key out of range
constexpr uint16_t WRONG_APPROVER_TYPE = 617;
constexpr uint16_t INVALID_ARGUMENT = 618;
constexpr uint16_t CELL_NOT_READABLE = 619;
constexpr uint16_t CELL_NOT_WRITABLE = 620;
constexpr uint16_t NO_PERIOD_FOR_DATE = 621; // no timesheet period can be made for a date
constexpr uint16_t NAME_MISSING = 622;
constexpr uint16_t LOGIN_NAME_MISSING = 623;
constexpr uint16_t UNKNOWN_ROW_KEY = 624;
constexpr uint16_t PERMISSION_DENIED = 625;
constexpr uint16_t NOT_SUBMITTED = 626;
constexpr uint16_t CANNOT_UNSUBMIT = 627;
constexpr uint16_t ALREADY_SUBMITTED = 628;
constexpr uint16_t ALREADY_APPROVED = 629;
constexpr uint16_t NOT_WAITING_FOR_APPROVER = 630;
constexpr uint16_t ALREADY_ADMIN_REJECTED = 631;
constexpr uint16_t NEVER_SUBMITTED = 632;
constexpr uint16_t COMMENT_REQUIRED = 633;
constexpr uint16_t CIRCULAR_PATH = 634; // an approval path that leads back to itself
constexpr uint16_t EMPTY_SHEET = 635;   // an empty sheet submitted
constexpr uint16_t DISABLED = 636;      // the object is disabled
constexpr uint16_t NULL_VALUE = 637;    // a required value is null
constexpr uint16_t BELOW_MINIMUM = 638;
constexpr uint16_t ABOVE_MAXIMUM = 639;
constexpr uint16_t TEXT_TOO_LONG = 640;
constexpr uint16_t INVALID_TIME_OFF = 641; // an invalid date range or time-off entry
constexpr uint16_t CANCELLED = 642;        // the object has been cancelled
constexpr uint16_t ALREADY_CANCELLED = 643;
constexpr uint16_t CLIENT_REQUIRED = 644;
constexpr uint16_t CLIENT_NOT_ALLOWED = 645;
constexpr uint16_t CLIENTS_AGAINST_ALLOCATION = 646; // the cost allocation forbids the clients
constexpr uint16_t ALLOCATION_LOCKED = 647;          // the cost allocation can no longer change
constexpr uint16_t PROJECT_TYPE_NOT_ALLOWED = 648;   // by the system preferences
constexpr uint16_t NO_TIME_RANGE = 649;
constexpr uint16_t CHANGE_REFUSED = 650; // a change refused, or an internal failure
constexpr uint16_t EMPTY_OVERTIME_RULE = 651;

} // namespace VBLErrorCode
