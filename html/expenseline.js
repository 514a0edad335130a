// Fills in the sums of an expense line as the person types: units times the unit price gives
// the amount, the amount less the taxes the net amount. Only a help; the server checks them.
(function () {
    "use strict";
    function number(input) {
        var text = input ? input.value.trim().replace(",", ".") : "";
        return text === "" ? null : Number(text);
    }
    function field(form, role) {
        return form.querySelector("[data-expense='" + role + "']");
    }
    function update(form) {
        var units = number(field(form, "units"));
        var price = number(field(form, "price"));
        var gross = field(form, "gross");
        if (units !== null && price !== null && !isNaN(units) && !isNaN(price))
            gross.value = (units * price).toFixed(2);
        var amount = number(gross);
        if (amount === null || isNaN(amount))
            return;
        var taxes = 0;
        form.querySelectorAll("[data-expense='tax']").forEach(function (tax) {
            var value = number(tax);
            if (value !== null && !isNaN(value))
                taxes += value;
        });
        field(form, "net").value = (amount - taxes).toFixed(2);
    }
    document.querySelectorAll("[data-expense='gross']").forEach(function (gross) {
        var form = gross.form;
        form.addEventListener("input", function (event) {
            if (event.target.dataset.expense && event.target.dataset.expense !== "net")
                update(form);
        });
    });
})();
