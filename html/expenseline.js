// Fills in the sums of an expense line as the person types: a per-unit type's rate as the
// price of one unit, units times the price gives the amount, the amount less the typed taxes
// the net amount. A tax code without its amount, or a type with a net formula, leaves the net
// amount empty for the server to work out. Only a help; the server checks them.
(function () {
    "use strict";
    function number(input) {
        var text = input ? input.value.trim().replace(",", ".") : "";
        return text === "" ? null : Number(text);
    }
    function field(form, role) {
        return form.querySelector("[data-expense='" + role + "']");
    }
    function chosenType(form) {
        var type = form.querySelector("select[name$='.ExpenseTypeId']");
        return type ? type.options[type.selectedIndex] : null;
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
        var open = false;
        form.querySelectorAll("[data-expense='tax']").forEach(function (tax) {
            var value = number(tax);
            var code = tax.parentNode.querySelector("select");
            if (value !== null && !isNaN(value))
                taxes += value;
            else if (code && code.value !== "")
                open = true;
        });
        var type = chosenType(form);
        var net = field(form, "net");
        if (open || (type && type.dataset.net === "formula"))
            net.value = "";
        else
            net.value = (amount - taxes).toFixed(2);
    }
    function offerRate(form) {
        var type = chosenType(form);
        var price = field(form, "price");
        if (type && type.dataset.rate && price)
            price.value = type.dataset.rate;
    }
    document.querySelectorAll("[data-expense='gross']").forEach(function (gross) {
        var form = gross.form;
        var type = form.querySelector("select[name$='.ExpenseTypeId']");
        if (type) {
            type.addEventListener("change", function () {
                offerRate(form);
                update(form);
            });
            if (field(form, "price").value === "")
                offerRate(form);
        }
        form.addEventListener("input", function (event) {
            if (event.target.dataset.expense && event.target.dataset.expense !== "net")
                update(form);
        });
        form.addEventListener("change", function (event) {
            if (event.target.tagName === "SELECT" && event.target.name.indexOf("TaxCodeId") >= 0)
                update(form);
        });
    });
})();
