/*
 * Builds further text boxes from a laid-out element 0, which must be stored first, and records
 * each in the owner's array.
 */
#include "boxfamily.h"

#include <QLineEdit>

#include "failure.h"
#include "fontfit.h"
#include "twips.h"

void StartFamily(BoxFamily family, QLineEdit* first)
{
    if (!first)
        ReportFailure("a box family has no element 0");
    family[0] = first;
}

QLineEdit* AddFamilyElement(BoxFamily family, int index)
{
    QLineEdit* first = family[0];
    // With a span of 4, indexes 1 to 3 pass while their slot is null; 0 is StartFamily's.
    if (index <= 0 || static_cast<std::size_t>(index) >= family.size() || !first || family[index])
        ReportFailure("a text box cannot be added to its family at that index");
    // A new element starts empty: element 0's text would be a stale result.
    auto* element = new QLineEdit(first->parentWidget());
    element->setObjectName(first->objectName());
    // setStyle takes no ownership: both boxes then share one style object.
    if (first->testAttribute(Qt::WA_SetStyle))
        element->setStyle(first->style());
    element->setFont(BoxOwnFont(first));
    element->setAlignment(first->alignment());
    element->setTextMargins(first->textMargins());
    element->setReadOnly(first->isReadOnly());
    element->setFocusPolicy(first->focusPolicy());
    CopyPlace(element, first);
    // Hidden explicitly, the box stays hidden when its parent is shown later.
    element->hide();
    family[index] = element;
    return element;
}
